"""The real terminal game under tmux, killed with SIGKILL in the middle of a
course: its record is readable and holds every month completed before."""
import os
import shutil
import signal
import subprocess
import time

from support import *

if not shutil.which("tmux"):
    print("SKIPPED: tmux is not installed")
    raise SystemExit(0)

work = scratch()
game = data_folder(work, "game")
sock = f"velmora-records-{os.getpid()}"


def tmux(*args):
    return subprocess.run(["tmux", "-L", sock, *args], capture_output=True, text=True, timeout=10)


def pane():
    return tmux("capture-pane", "-p", "-t", "t").stdout


def wait_for(text, secs):
    end = time.time() + secs
    while time.time() < end:
        if text in pane():
            return True
        time.sleep(0.1)
    print("waiting for", text, "\n", pane())
    return False


def keys(*k):
    tmux("send-keys", "-t", "t", *k)


def month_label():
    lines = pane().splitlines()
    return lines[1][:21].replace("║", "").strip() if len(lines) > 1 else ""


def to_main():
    for _ in range(40):
        time.sleep(0.3)
        if "ГЛАВНОЕ МЕНЮ" in pane():
            keys("!")
            time.sleep(0.2)
            return True
        keys("Escape")
    return False


try:
    tmux("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
         f"cd '{game}' && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color exec '{GAME}'")
    check(wait_for("МЕНЮ ИГРОКОВ", 20), "the roster menu")
    keys("Enter")
    check(wait_for("Введите полное имя", 5), "the name prompt")
    keys("-l", "Убитый")
    keys("Enter")
    time.sleep(0.3)
    keys("Right", "Enter")
    check(wait_for("Вы согласны", 5), "the new game question")
    keys("Enter")
    check(wait_for("ГЛАВНОЕ МЕНЮ", 30) and to_main(), "the main screen")
    played = 3
    for _ in range(played):
        before = month_label()
        keys("Enter")
        time.sleep(0.5)
        check(to_main(), "back at the main screen")
        check(month_label() != before, f"the month moved on from {before}")
    pid = int(tmux("display", "-p", "-t", "t", "#{pane_pid}").stdout.strip())
    os.kill(pid, signal.SIGKILL)
    time.sleep(0.3)
finally:
    tmux("kill-server")

recs = records(game)
check(len(recs) == 1, f"one record after the kill: {recs}")
head, months, image = read_record(recs[0])
check(head["status"] == "playing", "the killed course is still in play")
check(len(months) == played, f"{played} months recorded, found {len(months)}")
check(months[-1]["month"] == head["lastMonth"], "the last month is the header's")
p = run([RESULTS, game])
check(p.returncode == 0 and "Убитый" in p.stdout and not p.stderr.strip(),
      f"velmora-results reads it without complaint: {p.stdout} {p.stderr}")
leftovers = [f for f in os.listdir(os.path.join(game, "courses")) if ".tmp" in f]
check(not leftovers, f"no half-written files: {leftovers}")
finish("killed_game")
