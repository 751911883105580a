"""Damaged and unusual data folders: for each, the real program (velmora-script,
the game on the headless back end) is started in a fresh folder, and what the
player sees and what is on disk afterwards are checked. Files outside the data
folder that links point at must never change.

    folders_test.py BUILD_DIR [CASE...]
"""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
ONLY = sys.argv[2:]
DATA = os.path.join(BUILD, "data-files")
SCRIPT = os.path.join(BUILD, "tools/velmora-script/velmora-script")
BATCH = os.path.join(BUILD, "tools/velmora-batch/velmora-batch")
BALANCE = os.path.join(BUILD, "tools/balance/velmora-balance")
GAME = os.path.join(BUILD, "shell/velmora-game")

RECORD = 409
SLOTS = 9
SAVE = 9350
PLAYER_AT = 0x1EBC
MONTH_AT = 0x215C

TITLE = "wait 5 "
LOAD = "Right Down Enter Enter "        # "Вызов сохраненной игры", the only one: Да
NEW_GAME = "Right Enter Enter Enter "   # "Начало новой игры", one player: Да; NORMAL: Да
SAVE_AND_LEAVE = "Home Down Down Down Down Down Down Enter Enter "
END = "Esc Enter Enter "                # "Окончание игры": Да
# A key for a message, then a player added (the roster is written) and the end.
ADD_AND_END = 'Enter Enter "БОРИС" Enter ' + END

failures = []
work = tempfile.mkdtemp(prefix="velmora-folders-")


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def roster(players):
    """A roster file of (slot, name, flag) the other slots free."""
    b = bytearray(RECORD * SLOTS)
    for k in range(SLOTS):
        b[k * RECORD + 24] = ord(" ")
    for slot, name, flag in players:
        at = (slot - 1) * RECORD
        n = name.encode("cp866")
        b[at:at + len(n)] = n
        b[at + 24] = ord(flag)
    return bytes(b)


def flag(folder, slot):
    b = read(os.path.join(folder, "PLAYER.DAT")) or b""
    at = (slot - 1) * RECORD + 24
    return chr(b[at]) if at < len(b) else "?"


def month_of(save):
    return struct.unpack_from("<h", save, MONTH_AT)[0] if save and len(save) == SAVE else None


def play(folder, keys, timeout=20):
    path = folder + ".keys"
    with open(path, "w", encoding="utf-8") as f:
        f.write(keys)
    try:
        p = subprocess.run([SCRIPT, "--dir", folder, path], capture_output=True, text=True,
                           timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired as e:
        return "timeout", (e.stdout or b"").decode("utf-8", "replace")


def fresh(name):
    d = os.path.join(work, name)
    os.makedirs(d)
    for f in os.listdir(DATA):
        shutil.copy(os.path.join(DATA, f), d)
    return d


def listing(folder):
    out = {}
    for root, dirs, files in os.walk(folder):
        for n in dirs + files:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, folder)
            if os.path.islink(p):
                out[rel] = "link " + os.readlink(p)
            elif os.path.isfile(p):
                out[rel] = read(p)
            else:
                out[rel] = "folder"
    return out


# A folder with ANNA in slot 1 and her game saved after one month: the base
# of most cases (made once).
BASE = fresh("base")
code, _ = play(BASE, TITLE + 'Enter "АННА" Enter ' + NEW_GAME + "Enter Esc Esc Esc " +
               SAVE_AND_LEAVE)
assert code == 0 and flag(BASE, 1) == "Y", "the base folder's saved game"
ANNA_SAVE = read(os.path.join(BASE, "one.sav"))


def from_base(name):
    d = os.path.join(work, name)
    shutil.copytree(BASE, d, symlinks=True)
    shutil.rmtree(os.path.join(d, "courses"), ignore_errors=True)
    return d


class Case:
    def __init__(self, name, prepare, keys, code, sees, after):
        self.name, self.prepare, self.keys = name, prepare, keys
        self.code, self.sees, self.after = code, sees, after


def same_saves(folder, what):
    check(read(os.path.join(folder, "one.sav")) == ANNA_SAVE, f"{what}: ANNA's save unchanged")


def unchanged(before_key):
    """After-check: the data folder's own files are as they were."""
    def after(folder, outside, before):
        now = listing(folder)
        for rel, was in before.items():
            if rel.startswith("courses") or rel == "rnd.rnd":
                continue
            check(now.get(rel) == was, f"{before_key}: {rel} unchanged")
    return after


def prepare_roster(data):
    def prepare(folder, outside):
        write(os.path.join(folder, "PLAYER.DAT"), data)
    return prepare


def after_damaged(folder, outside, before):
    copy = read(os.path.join(folder, "PLAYER.DAT.damaged"))
    check(copy == before.get("PLAYER.DAT"), "the damaged roster is kept beside it")
    check(len(read(os.path.join(folder, "PLAYER.DAT")) or b"") == RECORD * SLOTS,
          "the roster is written anew")
    check(flag(folder, 1) == "Y", "ANNA and her saved game are back")
    same_saves(folder, "damaged roster")


def oversized(folder, outside):
    b = read(os.path.join(folder, "PLAYER.DAT"))
    write(os.path.join(folder, "PLAYER.DAT"), b + b"\0" * 5000)


def prepare_read_only(folder, outside):
    os.chmod(os.path.join(folder, "PLAYER.DAT"), 0o444)


def prepare_folder_roster(folder, outside):
    os.remove(os.path.join(folder, "PLAYER.DAT"))
    os.mkdir(os.path.join(folder, "PLAYER.DAT"))


def prepare_linked_roster(folder, outside):
    target = os.path.join(outside, "PLAYER.DAT")
    shutil.move(os.path.join(folder, "PLAYER.DAT"), target)
    os.symlink(target, os.path.join(folder, "PLAYER.DAT"))


def prepare_dangling_roster(folder, outside):
    os.remove(os.path.join(folder, "PLAYER.DAT"))
    os.symlink(os.path.join(outside, "PLAYER.DAT"), os.path.join(folder, "PLAYER.DAT"))


def after_dangling(folder, outside, before):
    check(not os.path.exists(os.path.join(outside, "PLAYER.DAT")), "nothing made outside the folder")
    same_saves(folder, "dangling roster")


def prepare_linked_seeds(folder, outside):
    target = os.path.join(outside, "rnd.rnd")
    shutil.move(os.path.join(folder, "rnd.rnd"), target)
    os.symlink(target, os.path.join(folder, "rnd.rnd"))


def after_linked_seeds(folder, outside, before):
    here = os.path.join(folder, "rnd.rnd")
    check(not os.path.islink(here) and len(read(here) or b"") == 4,
          "rnd.rnd is replaced by a file of the game's own")


def prepare_orphan(folder, outside):
    # The save was complete when the program died; the roster still says "Нет".
    b = bytearray(read(os.path.join(folder, "PLAYER.DAT")))
    b[24] = ord("N")
    write(os.path.join(folder, "PLAYER.DAT"), bytes(b))


def after_orphan(folder, outside, before):
    check(flag(folder, 1) == "Y", "the orphaned save is offered again")
    same_saves(folder, "orphan")


def prepare_stale(folder, outside):
    os.makedirs(os.path.join(folder, "courses"), exist_ok=True)
    for name in ("one.sav.tmp999999_0", "PLAYER.DAT.tmp999999_1", "courses/A_1_x.jsonl.tmp999999_0",
                 "notes.txt.tmp999999_0"):
        write(os.path.join(folder, name), b"half")


def after_stale(folder, outside, before):
    left = sorted(n for n in listing(folder) if ".tmp" in n)
    check(left == ["notes.txt.tmp999999_0"], f"only the game's own leftovers removed: {left}")


def prepare_absurd_save(folder, outside):
    # Every real number of the month's accounts made 1e20 times larger.
    b = bytearray(ANNA_SAVE)
    for at in range(0, 0x118, 8):
        v = struct.unpack_from("<d", b, at)[0] * 1e20
        struct.pack_into("<d", b, at, v if v == v and abs(v) != float("inf") else 0.0)
    write(os.path.join(folder, "one.sav"), bytes(b))


def after_absurd_save(folder, outside, before):
    check(read(os.path.join(folder, "one.sav")) == before["one.sav"], "the refused save is kept")
    check(flag(folder, 1) == "Y", "the roster still offers it")


def prepare_no_tables(folder, outside):
    os.remove(os.path.join(folder, "kvdata.rnd"))


def prepare_short_tables(folder, outside):
    write(os.path.join(folder, "kvdata.rnd"), b"")


def prepare_bad_environment(folder, outside):
    for f in os.listdir(folder):
        if f.endswith(".ENV"):
            os.remove(os.path.join(folder, f))
    write(os.path.join(folder, "ZERO.ENV"), b"".join(b"xx0\n" for _ in range(131)))


def after_bad_environment(folder, outside, before):
    check(read(os.path.join(folder, "PLAYER.DAT")) == before["PLAYER.DAT"],
          "the roster and the history are as they were")
    same_saves(folder, "rejected environment")


def prepare_garbage_then_new_player(folder, outside):
    write(os.path.join(folder, "PLAYER.DAT"), bytes((i * 37 + 11) % 256 for i in range(RECORD * SLOTS)))


def after_new_player(folder, outside, before):
    check(flag(folder, 1) == "Y", "ANNA keeps slot 1")
    check(flag(folder, 2) == "Y", "the new player took slot 2 and has a game")
    same_saves(folder, "a new player after a garbage roster")


CASES = [
    Case("read-only roster", prepare_read_only, TITLE + "Enter", 1,
         ["защищены от записи"], unchanged("read-only")),
    Case("empty roster", prepare_roster(b""), TITLE + "snap Enter snap " + END, 0,
         ["был поврежден", "АННА"], after_damaged),
    Case("garbage roster", prepare_roster(bytes(range(256)) * 15), TITLE + "snap Enter snap " + END, 0,
         ["был поврежден", "АННА"], after_damaged),
    Case("oversized roster", oversized, TITLE + "snap Enter snap " + END, 0, ["был поврежден", "АННА"],
         after_damaged),
    Case("roster a folder", prepare_folder_roster, TITLE + "Enter", 1, ["не файл списка игроков"],
         unchanged("roster a folder")),
    Case("roster a link out of the folder", prepare_linked_roster, TITLE + ADD_AND_END, 1,
         ["символическая ссылка"], unchanged("linked roster")),
    Case("roster a dangling link", prepare_dangling_roster, TITLE + ADD_AND_END, 1,
         ["символическая ссылка"], after_dangling),
    Case("rnd.rnd a link out of the folder", prepare_linked_seeds, TITLE + "snap " + END, 0,
         ["МЕНЮ ИГРОКОВ"], after_linked_seeds),
    Case("orphaned complete save", prepare_orphan, TITLE + "snap " + END, 0, ["АННА", "Да"],
         after_orphan),
    Case("stale temporary files", prepare_stale, TITLE + END, 0, ["До Свидания"], after_stale),
    Case("a save of absurd figures", prepare_absurd_save, TITLE + LOAD + "snap wait 6 " + END, 0,
         ["повреждена и не может быть загружена"], after_absurd_save),
    Case("no kvdata.rnd", prepare_no_tables, TITLE, 1, ["KVDATA.RND"], unchanged("no tables")),
    Case("empty kvdata.rnd", prepare_short_tables, TITLE, 1, ["KVDATA.RND"],
         unchanged("empty tables")),
    Case("rejected environment", prepare_bad_environment,
         TITLE + "Right Enter Enter snap Enter " + END, 0, ["не годится для игры"],
         after_bad_environment),
    Case("a new player after a garbage roster", prepare_garbage_then_new_player,
         TITLE + 'snap Enter Enter "БОРИС" Enter Right Enter Down Enter Enter Enter Enter Esc Esc Esc '
         + SAVE_AND_LEAVE, 0, ["был поврежден"], after_new_player),
]


for case in CASES:
    if ONLY and case.name not in ONLY:
        continue
    folder = from_base(case.name.replace(" ", "-"))
    outside = os.path.join(work, case.name.replace(" ", "-") + "-outside")
    os.makedirs(outside)
    write(os.path.join(outside, "keep.txt"), b"not the game's")
    case.prepare(folder, outside)
    before = listing(folder)
    outside_before = listing(outside)
    code, pages = play(folder, case.keys)
    check(code == case.code, f"{case.name}: exit code {code}, wanted {case.code}")
    for text in case.sees:
        check(text in pages, f"{case.name}: the player sees '{text}'")
    check("RFILE" not in pages, f"{case.name}: no file routine's message on the page")
    check(listing(outside) == outside_before, f"{case.name}: nothing outside the folder changed")
    case.after(folder, outside, before)
    os.chmod(os.path.join(folder), 0o755)


def lock_case():
    """A copy runs in the folder (the real game under tmux) and velmora.lck is
    removed: a second copy is still refused."""
    if not shutil.which("tmux"):
        print("SKIPPED: the second copy (tmux is not installed)")
        return
    folder = from_base("second-copy")
    sock = f"velmora-folders-{os.getpid()}"
    tmux = ["tmux", "-L", sock]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
                           f"cd '{folder}' && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color "
                           f"exec '{GAME}'"], check=True)
    try:
        for _ in range(100):
            pane = subprocess.run(tmux + ["capture-pane", "-p", "-t", "t"], capture_output=True,
                                  text=True).stdout
            if "МЕНЮ ИГРОКОВ" in pane:
                break
            time.sleep(0.1)
        lock = os.path.join(folder, "velmora.lck")
        if os.path.exists(lock):
            os.remove(lock)
        code, pages = play(folder, TITLE + END)
        check(code == 1 and "Игра уже запущена" in pages,
              f"second copy: refused whatever happened to velmora.lck (exit {code})")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def tools_case():
    """velmora-batch and velmora-balance refuse what the game refuses."""
    folder = fresh("tools")
    bad = os.path.join(folder, "ZERO.ENV")
    write(bad, b"".join(b"xx0\n" for _ in range(131)))
    p = subprocess.run([BATCH, "--dir", folder, "--env", bad], capture_output=True, text=True)
    check(p.returncode == 1 and "envtool" in p.stderr, f"batch refuses ZERO.ENV: {p.returncode}")
    p = subprocess.run([BALANCE, "--data", folder, "--env", "ZERO.ENV", "--seeds", "1"],
                       capture_output=True, text=True)
    check(p.returncode == 1 and "envtool" in p.stderr, f"balance refuses ZERO.ENV: {p.returncode}")
    os.remove(os.path.join(folder, "kvdata.rnd"))
    p = subprocess.run([BATCH, "--dir", folder, "--env", os.path.join(folder, "NORMAL.ENV")],
                       capture_output=True, text=True)
    check(p.returncode == 1 and "kvdata.rnd" in p.stderr, f"batch without kvdata.rnd: {p.returncode}")
    p = subprocess.run([BALANCE, "--data", folder, "--seeds", "1"], capture_output=True, text=True)
    check(p.returncode == 1 and "kvdata.rnd" in p.stderr,
          f"balance without kvdata.rnd: {p.returncode}")


def script_case():
    """velmora-script takes a regular file of a bounded size as its script."""
    folder = fresh("script")
    big = os.path.join(work, "big.keys")
    with open(big, "wb") as f:
        f.truncate(17 << 20)
    for path, says in ((folder, "not a file"), ("/dev/zero", "not a file"),
                       (big, "longer than")):
        try:
            p = subprocess.run([SCRIPT, "--dir", folder, path], capture_output=True, text=True,
                               timeout=10)
            check(p.returncode == 2 and says in p.stderr, f"velmora-script {path}: {p.stderr}")
        except subprocess.TimeoutExpired:
            check(False, f"velmora-script {path}: still reading after 10 s")


def terminal_case():
    """The game itself refuses a terminal it cannot draw on (exit 1, both languages)."""
    import pty
    for settings, says in ((["TERM=dumb", "LC_ALL=C.UTF-8"], "address the cursor"),
                           (["TERM=", "LC_ALL=C.UTF-8"], "address the cursor"),
                           (["TERM=xterm", "LC_ALL=C", "LANG=C"], "must use UTF-8"),
                           (["TERM=xterm", "LANG=", "LC_ALL="], "must use UTF-8")):
        folder = fresh("terminal-" + str(abs(hash(tuple(settings)))))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder}
        env.update(dict(s.split("=", 1) for s in settings))
        master, slave = pty.openpty()
        p = subprocess.Popen([GAME], cwd=folder, env=env, stdin=slave, stdout=slave,
                             stderr=subprocess.PIPE)
        os.close(slave)
        try:
            _, err = p.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            _, err = p.communicate()
        os.close(master)
        err = err.decode("utf-8", "replace")
        check(p.returncode == 1 and says in err and "velmora-game:" in err,
              f"{settings}: exit {p.returncode}, said: {err.strip()}")
        check(not os.path.exists(os.path.join(folder, "PLAYER.DAT")),
              f"{settings}: nothing begun in the folder")


if not ONLY or "second copy" in ONLY:
    lock_case()
if not ONLY or "tools" in ONLY:
    tools_case()
if not ONLY or "terminal" in ONLY:
    terminal_case()
if not ONLY or "script" in ONLY:
    script_case()

shutil.rmtree(work, ignore_errors=True)
if failures:
    print(f"folders: {len(failures)} check(s) failed")
    sys.exit(1)
print("folders: passed")
