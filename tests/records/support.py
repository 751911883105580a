"""Shared pieces of the course-record tests: the built tools, fresh data
folders, the record and save formats read with the standard library only."""
import atexit
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.abspath("build")
DATA = os.path.join(BUILD, "data-files")
SCRIPT = os.path.join(BUILD, "tools/velmora-script/velmora-script")
BATCH = os.path.join(BUILD, "tools/velmora-batch/velmora-batch")
RESULTS = os.path.join(BUILD, "tools/results/velmora-results")
GAME = os.path.join(BUILD, "shell/velmora-game")

GAME_RECORD_SIZE = 9350
SERIES_AT, SERIES, LENGTH = 0x330, 39, 73
PLAYER_AT = 0x1EBC

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def finish(name):
    if failures:
        print(f"{name}: {len(failures)} check(s) failed")
        sys.exit(1)
    print(f"{name}: passed")


def scratch():
    """A temporary folder, removed when the test ends."""
    d = tempfile.mkdtemp(prefix="velmora-records-")
    atexit.register(shutil.rmtree, d, True)
    return d


def data_folder(parent, name, envs=("NORMAL.ENV",)):
    """A data folder made from the bundled files with only the environments given."""
    d = os.path.join(parent, name)
    os.makedirs(d)
    for f in os.listdir(DATA):
        if f.upper().endswith(".ENV") and f not in envs:
            continue
        shutil.copy(os.path.join(DATA, f), d)
    return d


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def play(folder, keys):
    """velmora-script in the folder; returns (exit code, stdout)."""
    path = os.path.join(folder, "..", os.path.basename(folder) + ".keys")
    with open(path, "w", encoding="utf-8") as f:
        f.write(keys)
    p = run([SCRIPT, "--dir", folder, path])
    return p.returncode, p.stdout


def records(folder):
    return sorted(glob.glob(os.path.join(folder, "courses", "*.jsonl")))


def read_record(path):
    lines = [json.loads(l) for l in open(path, encoding="utf-8") if l.strip()]
    head = lines[0]
    months = [l for l in lines if l["type"] == "month"]
    image = next(bytes.fromhex(l["hex"]) for l in lines if l["type"] == "image")
    return head, months, image


def series(image):
    """The 39 monthly series of a game record image: series[s][m]."""
    flat = struct.unpack_from(f"<{SERIES * LENGTH}h", image, SERIES_AT)
    return [list(flat[s * LENGTH:(s + 1) * LENGTH]) for s in range(SERIES)]


def double_at(image, offset):
    return struct.unpack_from("<d", image, offset)[0]


def player_history(image, array):
    """Element 0 of a history array of the player's record (0 cumRevenue, 1 cumProfit, ...)."""
    return double_at(image, PLAYER_AT + 25 + 64 * array)


def trunc_k(v):
    """Thousands truncated towards zero, as the money series hold them."""
    return int(v / 1000)


def money(v):
    """Whole dollars as the game's pictures print them: "$1,234", "-$5"."""
    n = int(abs(v) + 0.5)
    return ("-" if v < 0 and n else "") + f"${n:,}"


def percent(v):
    n = int(abs(v) * 100 + 0.5)
    return ("-" if v < 0 and n else "") + f"{n // 100}.{n % 100:02d}%"


# Keys of velmora-script: the title, a new player and a new game of the only
# environment; "!" brings the main menu's bar home after the Esc presses that
# close what a month shows.
NEW_GAME = 'wait 5 Enter "{name}" Enter Right Enter Enter Esc Esc Esc "!"\n'
NEXT_MONTH = 'Enter Esc Esc Esc Esc Esc "!"\n'
SAVE_AND_LEAVE = "Down Down Down Down Down Down Enter Enter\n"
LOAD_GAME = 'wait 5 Right Down Enter Enter Esc Esc Esc "!"\n'
# "Выход без сохранения": Esc puts the bar on it; then the history page.
QUIT = "Esc Enter Enter Esc snap\n"
