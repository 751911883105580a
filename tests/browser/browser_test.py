#!/usr/bin/python3
"""The page in a real browser: headless Chromium opens velmora-server's page,
types a course's keys, reads the hidden text mirror at each step, and checks
the canvas pixels of the title screen's frame against the game's own colours.

    browser_test.py BUILD_DIR [--screenshot OUT.png]

Runs only against 127.0.0.1, with a time limit on every wait; it stops the
server and the browser when it ends. --screenshot also saves the whole browser
window at the main screen (the picture in the README).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import webtest
from webtest import check

webtest.skip_unless_browser("browser test")
from selenium.webdriver.common.keys import Keys

build = os.path.abspath(sys.argv[1])
shot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
def title_attributes(work):
    """The title page's text and attributes as velmora-script shows them."""
    folder = os.path.join(work, "script")
    shutil.copytree(os.path.join(build, "data-files"), folder)
    out = subprocess.run([os.path.join(build, "tools/velmora-script/velmora-script"), "--dir", folder, "-"],
                         input="snap attrs", capture_output=True, text=True, timeout=60).stdout
    blocks = out.split("--\n")
    return blocks[0].split("\n")[:25], blocks[1].split("\n")[:25]


def main():
    work = tempfile.mkdtemp(prefix="velmora-browser-")
    server, url = webtest.serve(os.path.join(build, "server/velmora-server"), "--dir",
                                os.path.join(work, "player"))
    driver = None
    try:
        if not url:
            return
        driver = webtest.start(os.path.join(work, "chromium"))
        driver.get(url)

        def mirror():
            return driver.execute_script("return document.getElementById('mirror').textContent")

        def wait_for(text, secs=20):
            end = time.time() + secs
            while time.time() < end:
                if text in mirror():
                    return True
                time.sleep(0.05)
            print("---- mirror ----\n" + mirror() + "\n----------------", file=sys.stderr)
            return False

        def status():
            return driver.execute_script("return document.getElementById('status').dataset.state")

        def type_text(text):
            # As a keyboard with a Russian layout types it: the key is the character
            # shown, the code the Latin key it sits on (ChromeDriver's own typing
            # leaves the key empty for letters outside the US layout).
            latin = dict(zip("ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ", "QWERTYUIOPASDFGHJKLZXCVBNM"))
            for ch in text:
                code = "Space" if ch == " " else "Key" + latin.get(ch.upper(), ch.upper())
                for kind in ("keyDown", "keyUp"):
                    event = {"type": kind, "key": ch, "code": code}
                    if kind == "keyDown":
                        event["text"] = ch
                    driver.execute_cdp_cmd("Input.dispatchKeyEvent", event)

        screen = driver.find_element("id", "screen")
        check(wait_for("Русская версия компьютерной деловой игры"), "the title screen in the mirror")
        check(status() == "connected", "the status line says connected")
        check(driver.execute_script("return document.activeElement.id") == "screen", "the screen has the focus")

        # The title's frame: each frame cell's pixels are exactly its foreground
        # and background colours, at a whole scale.
        text, attrs = title_attributes(work)
        palette = driver.execute_script("return VELMORA_CODEPAGE.palette")
        frame = [(r, c) for r in range(25) for c, ch in enumerate(text[r]) if ch in "═║╔╗╚╝"]
        check(len(frame) > 20, "the title has a frame")
        time.sleep(0.3)  # the next animation frame has drawn
        colours = driver.execute_script("""
            const canvas = document.getElementById('canvas');
            const k = canvas.width / 640;
            const ctx = canvas.getContext('2d');
            return arguments[0].map(([r, c]) => {
              const d = ctx.getImageData(c * 8 * k, r * 16 * k, 8 * k, 16 * k).data;
              const seen = new Set();
              for (let i = 0; i < d.length; i += 4)
                seen.add('#' + [d[i], d[i + 1], d[i + 2]].map(v => v.toString(16).padStart(2, '0')).join(''));
              return [k, Array.from(seen)];
            });""", frame)
        for (r, c), (k, seen) in zip(frame, colours):
            a = int(attrs[r][2 * c:2 * c + 2], 16)
            fg, bg = palette[a & 15], palette[(a >> 4) & 7]
            if not check(k >= 1 and k == int(k) and fg in seen and set(seen) <= {fg, bg},
                         "frame cell %d,%d shows %s, not %s on %s" % (r + 1, c + 1, seen, fg, bg)):
                break
        screen.screenshot(os.path.join(build, "browser-title.png"))

        keys = driver.switch_to.active_element
        keys.send_keys(Keys.ENTER)
        check(wait_for("МЕНЮ ИГРОКОВ"), "the roster menu")
        keys.send_keys(Keys.ENTER)
        check(wait_for("Введите полное имя"), "the name prompt")
        # Cyrillic letters as typed, and Backspace edits the field without leaving the page.
        type_text("Анна Петровах")
        check(wait_for("Анна Петровах"), "the typed name")
        keys.send_keys(Keys.BACKSPACE)
        check(wait_for("Анна Петрова "), "Backspace edits the name")
        check(driver.current_url == url, "Backspace did not navigate")
        keys.send_keys(Keys.TAB)
        check(driver.execute_script("return document.activeElement.id") == "screen", "Tab stays in the game")
        keys.send_keys(Keys.ENTER)
        check(wait_for("Анна Петрова"), "the player in the roster")
        keys.send_keys(Keys.ARROW_RIGHT, Keys.ENTER)
        check(wait_for("Вы согласны"), "the new game's question")
        for _ in range(3):
            keys.send_keys(Keys.ENTER)
            time.sleep(0.3)
        check(wait_for("ГЛАВНОЕ МЕНЮ", 30), "the main screen")
        keys.send_keys("!")  # the game's own redraw key
        check(wait_for("ГЛАВНОЕ МЕНЮ"), "the main screen after '!'")
        if shot:
            time.sleep(0.5)
            driver.save_screenshot(shot)
        before = mirror().split("\n")[1][:21]
        keys.send_keys(Keys.HOME, Keys.ENTER)
        end = time.time() + 30
        while time.time() < end and not ("ГЛАВНОЕ МЕНЮ" in mirror() and mirror().split("\n")[1][:21] != before):
            keys.send_keys(Keys.ESCAPE)
            time.sleep(0.3)
        check(mirror().split("\n")[1][:21] != before, "the month advanced (%r)" % before)
        keys.send_keys(Keys.HOME, *([Keys.ARROW_DOWN] * 6), Keys.ENTER)
        check(wait_for("Вы согласны"), "the question before saving")
        keys.send_keys(Keys.ENTER)
        check(wait_for("До Свидания"), "the goodbye")
        end = time.time() + 15
        while time.time() < end and status() != "ended":
            time.sleep(0.1)
        check(status() == "ended", "the status line says the game ended")
        check(os.path.getsize(os.path.join(work, "player", "one.sav")) == 9350, "the save in the folder")

        # A game that is killed: the page says so, and the server lives on.
        driver.refresh()
        check(wait_for("Русская версия компьютерной деловой игры"), "a new game after a reload")
        end = time.time() + 10
        games = []
        while time.time() < end and len(games) != 1:
            # The server starts games on its worker threads: the children of
            # every one (a thread may end between the listing and the read).
            games = []
            for task in os.listdir("/proc/%d/task" % server.pid):
                try:
                    with open("/proc/%d/task/%s/children" % (server.pid, task)) as f:
                        games += f.read().split()
                except OSError:
                    pass
            time.sleep(0.05)
        if check(len(games) == 1, "one game process"):
            os.kill(int(games[0]), signal.SIGKILL)
            end = time.time() + 15
            while time.time() < end and status() != "ended":
                time.sleep(0.1)
            said = driver.execute_script("return document.getElementById('status').textContent")
            check(status() == "ended" and "signal 9" in said, "the page says the game was stopped: " + said)
            check(server.poll() is None, "the server lives on")
            driver.refresh()
            check(wait_for("Русская версия компьютерной деловой игры"), "the server starts a game again")
    finally:
        if driver:
            driver.quit()
        webtest.stop(server)
        shutil.rmtree(work, ignore_errors=True)
    webtest.finish("browser test")


main()
