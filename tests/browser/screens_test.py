#!/usr/bin/python3
"""The page on the screens students have, in headless Chromium: laptop windows
(1280x800, 1366x768) and 1920x1080 with a keyboard; a phone (390x844) and a
tablet (820x1180) emulated as touch devices. On the phone a month is played
with the on-screen keys, the device keyboard (text typed into the page's
hidden field, as a soft keyboard does) and taps on the screen only. Also the
text copy for screen readers.

    screens_test.py BUILD_DIR [--screenshots DIR]

--screenshots saves a picture of each screen size into DIR (the README's).
Runs only against 127.0.0.1, with a time limit on every wait.
"""
import contextlib
import os
import shutil
import sys
import tempfile
import time

import webtest
from webtest import check, until

webtest.skip_unless_browser("screens test")

build = os.path.abspath(sys.argv[1])
shots = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None




class Page:
    def __init__(self, driver):
        self.d = driver

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def mirror(self):
        return self.js("return document.getElementById('mirror').textContent")

    def shows(self, text, secs=20):
        if until(lambda: text in self.mirror(), secs):
            return True
        print("---- mirror ----\n" + self.mirror() + "\n----------------", file=sys.stderr)
        return False

    def date_line(self):
        return self.mirror().split("\n")[1][:21]

    def geometry(self):
        """The canvas and the room it has, in CSS pixels, and how it is scaled."""
        return self.js("""
            const c = document.getElementById('canvas'), s = document.getElementById('screen');
            return {w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height,
                    boxW: s.clientWidth, boxH: s.clientHeight, backing: c.width, ratio: devicePixelRatio,
                    scale: c.dataset.scale, bar: document.getElementById('bar').offsetParent !== null,
                    keybar: !document.getElementById('keybar').hidden};""")

    def fills(self, what):
        g = self.geometry()
        fit = min(g["boxW"] / 640, g["boxH"] / 400)
        ok = g["w"] <= g["boxW"] + 0.5 and g["h"] <= g["boxH"] + 0.5 and g["w"] >= 0.75 * 640 * fit
        check(ok, "%s: the screen fills its room: %s" % (what, g))
        return g

    def tap(self, element=None, x=None, y=None):
        """A finger's tap (a touch gesture, not a mouse click)."""
        if element is not None:
            r = self.js("const r = arguments[0].getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];",
                        element)
            x, y = r
        point = [{"x": x, "y": y}]
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.15)

    def key(self, name, times=1):
        button = self.d.find_element("css selector", '#keybar button[data-key="%s"]' % name)
        for _ in range(times):
            self.tap(button)

    def tap_cell(self, row, col):
        """A tap on the screen's cell (1-based row and column)."""
        box = self.js("const r = document.getElementById('canvas').getBoundingClientRect(); return [r.x, r.y, r.width, r.height];")
        self.tap(x=box[0] + (col - 0.5) * box[2] / 80, y=box[1] + (row - 0.5) * box[3] / 25)

    def type_soft(self, text):
        """Text as a phone's own keyboard types it into the focused field."""
        self.d.execute_cdp_cmd("Input.insertText", {"text": text})
        time.sleep(0.15)

    def active(self):
        return self.js("return document.activeElement.id")

    def shot(self, name):
        if shots:
            time.sleep(0.6)
            self.d.save_screenshot(os.path.join(shots, name))


def text_copy(p):
    """The copy in plain Russian: look-alike Latin letters in Russian words and
    among a graph's month letters become Cyrillic; Latin words stay; frames are blanks."""
    cases = [
        ("  ↓→↑← <Home> <End> - упpавление куpсоpом.  <Enter> - выбоp.",
         "  ↓→↑← <Home> <End> - управление курсором.  <Enter> - выбор."),
        ("Я  Ф  M  A  M  И  И  A  С  O  Н  Д", "Я  Ф  М  А  М  И  И  А  С  О  Н  Д"),
        ("Базис.ставка пpоцента", "Базис.ставка процента"),
        ("║ VELMORA ║ $1,336,500 ║", "  VELMORA   $1,336,500  "),
        ("Тип X тоpговли", "Тип Х торговли"),
        ("OK", "OK"),
        ("Cola и Pepsi", "Cola и Pepsi"),
    ]
    got = p.js("return arguments[0].map(c => VELMORA_TEXT.plainLine(c[0]))", cases)
    for (line, want), have in zip(cases, got):
        check(have == want, "the text copy of %r: %r, not %r" % (line, have, want))
        check(len(have) == len(line), "the copy keeps the columns of %r" % line)


def desktops(work, url):
    # A screen of 1280x800 for fullscreen.
    d = webtest.start(os.path.join(work, "chromium-desktop"), "1280,800", args=["--screen-info={1280x800}"])
    p = Page(d)
    try:
        d.get(url)
        # The window's frame: what the window has beyond its inside.
        frame = p.js("return [outerWidth - innerWidth, outerHeight - innerHeight]")

        def window(w, h):
            d.set_window_size(w + frame[0], h + frame[1])

        for w, h, whole in ((1280, 800, False), (1366, 768, False), (1920, 1080, True)):
            window(w, h)
            d.get(url)
            # The same game each time: the title, or the roster after it.
            check(until(lambda: "Русская версия компьютерной" in p.mirror() or "МЕНЮ ИГРОКОВ" in p.mirror()),
                  "%dx%d: the game's screen" % (w, h))
            inner = p.js("return [innerWidth, innerHeight]")
            check(inner == [w, h], "%dx%d: the window's inside is that size: %s" % (w, h, inner))
            g = p.fills("%dx%d" % (w, h))
            check((g["scale"] == "whole") == whole, "%dx%d: scaled %s" % (w, h, g["scale"]))
            if whole:
                check(g["w"] == 1280 and g["h"] == 800, "1920x1080: twice the 640x400 screen: %s" % g)
            else:
                # Twice as wide as the whole scale (640) the window used to get.
                check(g["w"] > 1100, "%dx%d: more than 1100 px wide: %s" % (w, h, g))
            check(not g["keybar"], "%dx%d: no key bar with a mouse and a keyboard" % (w, h))
            p.shot("screen-%dx%d.png" % (w, h))

        # Resizing redraws at the new size.
        window(1000, 700)
        check(until(lambda: p.geometry()["boxW"] == 1000), "the window made smaller")
        p.fills("a resize to 1000x700")
        window(1280, 800)
        until(lambda: p.geometry()["boxW"] == 1280)

        # Fullscreen: the screen alone, in the whole of the display (headless
        # Chromium keeps a strip of it for itself).
        before = p.geometry()
        d.find_element("id", "fullscreen").click()
        check(until(lambda: p.js("return !!document.fullscreenElement")), "fullscreen entered")
        until(lambda: not p.geometry()["bar"], 5)
        time.sleep(0.3)
        g = p.geometry()
        inner = p.js("return [innerWidth, innerHeight]")
        check(not g["bar"] and [g["boxW"], g["boxH"]] == inner,
              "fullscreen shows the screen alone: %s in %s (was %s)" % (g, inner, before))
        p.fills("fullscreen")
        p.shot("screen-1280x800-fullscreen.png")
        p.js("document.exitFullscreen()")
        check(until(lambda: p.geometry()["bar"]), "out of fullscreen the status bar is back")

        # The key bar on request, and the key help.
        d.find_element("id", "keys-toggle").click()
        check(until(lambda: p.geometry()["keybar"]), "the key bar on request")
        d.find_element("id", "keys-toggle").click()
        check(until(lambda: not p.geometry()["keybar"]), "and away again")
        d.find_element("id", "help-open").click()
        check(until(lambda: p.js("return document.getElementById('help').open")), "the key help opens")
        check("Home, End" in d.find_element("id", "help").text, "the help lists the keys")
        d.find_element("id", "help-close").click()
        check(until(lambda: p.active() == "screen"), "closing the help gives the screen the focus back")
        text_copy(p)
        errors = webtest.console_errors(d)
        check(not errors, "desktop: no console errors: %s" % errors)
    finally:
        d.quit()


@contextlib.contextmanager
def touch_device(work, url, name, device):
    """Chromium as the touch device `name`, `device` = (width, height, pixel
    ratio), at the game's title: the driver, its Page and the screen's geometry.
    The browser quits at the end."""
    d = webtest.start(os.path.join(work, "chromium-" + name), device=device)
    p = Page(d)
    try:
        d.get(url)
        check(p.shows("Русская версия компьютерной деловой игры"), "%s: the title" % name)
        yield d, p, p.fills(name)
    finally:
        d.quit()


def phone(work, url):
    with touch_device(work, url, "phone", (390, 844, 3)) as (d, p, g):
        check(g["keybar"] and g["ratio"] == 3, "phone: the key bar is there by itself: %s" % g)
        check(g["w"] == 390 and g["backing"] == 1170, "phone: the full width, at the device's pixels: %s" % g)
        names = p.js("return Array.from(document.querySelectorAll('#keybar button'), b => "
                     "[b.tagName, b.getAttribute('aria-label') || b.textContent])")
        check(len(names) == 11 and all(t == "BUTTON" and n.strip() for t, n in names),
              "phone: every key is a button with a name: %s" % names)
        check(all(k in " ".join(n for _, n in names) for k in ("Esc", "Enter", "Home", "End", "Tab", "Backspace")),
              "phone: the keys the game reads: %s" % names)
        p.js("window.said = []; new MutationObserver(() => said.push(document.getElementById('announce').textContent))"
             ".observe(document.getElementById('announce'), {childList: true, characterData: true, subtree: true});")

        p.key("Enter")  # past the title
        check(p.shows("МЕНЮ ИГРОКОВ"), "phone: the roster menu")
        p.key("Enter")
        check(p.shows("Введите полное имя"), "phone: the name prompt")
        check(until(lambda: p.active() == "typing"), "phone: the name field opens the device keyboard (%s)" % p.active())
        check(p.js("return document.getElementById('typing').inputMode") == "text", "phone: a keyboard for letters")
        p.type_soft("ТЕЛЕФОНЫ")
        check(p.shows("ТЕЛЕФОНЫ"), "phone: the typed name")
        p.key("Backspace")
        check(p.shows("ТЕЛЕФОН "), "phone: Backspace on the key bar")
        check(p.active() == "typing", "phone: the key bar leaves the device keyboard open")
        p.key("Enter")
        check(p.shows("ТЕЛЕФОН") and p.shows("Нет"), "phone: the player in the roster")
        check(until(lambda: p.active() != "typing"), "phone: the device keyboard closes with the field")

        # A tap on "Начало новой игры" moves the bar there; a tap on the bar chooses.
        p.tap_cell(18, 46)
        time.sleep(1.2)
        p.tap_cell(18, 46)
        check(p.shows("Вы согласны"), "phone: the tapped item was chosen")
        p.key("Enter")
        check(p.shows("Выберите файл с деловой средой"), "phone: the tap had moved the bar to the new game")
        p.key("Enter")
        check(p.shows("Вы согласны"), "phone: the environment's question")
        p.key("Enter")
        check(p.shows("ГЛАВНОЕ МЕНЮ", 30), "phone: the main screen")
        p.shot("screen-phone-390x844.png")

        # Turned sideways: redrawn to the new shape, the height now the limit.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True,
                           "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        # The page redraws after the resize has settled: wait for the new
        # drawing, not only the new box.
        sideways = lambda g: g["boxW"] == 844 and g["h"] >= 0.98 * g["boxH"]
        g = until(lambda: (lambda g: g if sideways(g) else None)(p.geometry()), 5) or p.geometry()
        p.fills("phone turned sideways")
        check(g["h"] >= 0.98 * g["boxH"], "phone turned sideways: the full height: %s" % g)
        p.shot("screen-phone-844x390.png")
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
                           "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        check(until(lambda: p.geometry()["boxW"] == 390), "phone upright again")

        # An amount through the device keyboard: digits asked for.
        p.key("End")
        p.key("Enter")
        check(p.shows("ОТДЕЛ СБЫТА И МАРКЕТИНГА"), "phone: the sales department")
        p.key("ArrowDown")
        p.key("Enter")
        check(p.shows("Введите новый бюджет"), "phone: the advertising budget asked for")
        check(until(lambda: p.active() == "typing"), "phone: the number field opens the device keyboard")
        check(p.js("return document.getElementById('typing').inputMode") == "numeric", "phone: a keyboard for digits")
        p.type_soft("45000")
        p.key("Enter")
        check(p.shows("$45,000"), "phone: the new budget on the screen")
        until(lambda: p.key("Escape") or "ГЛАВНОЕ МЕНЮ" in p.mirror(), 10, 0.3)
        check(p.shows("ГЛАВНОЕ МЕНЮ"), "phone: back at the main screen")

        # The month.
        before = p.date_line()
        p.key("Home")
        p.key("Enter")
        until(lambda: p.date_line() != before, 15)
        until(lambda: p.key("Escape") or ("ГЛАВНОЕ МЕНЮ" in p.mirror() and p.date_line() != before), 30, 0.3)
        check(p.date_line() != before, "phone: a month played (%r, then %r)" % (before, p.date_line()))
        p.key("Home")
        p.key("ArrowDown", 6)
        p.key("Enter")
        check(p.shows("Вы согласны"), "phone: the question before saving")
        p.key("Enter")
        check(p.shows("До Свидания"), "phone: the goodbye")
        check(until(lambda: os.path.exists(os.path.join(work, "player", "one.sav"))), "phone: the game saved")

        # The copy in plain Russian, and said once: nothing said twice in a row,
        # the roster's heading once.
        said = p.js("return window.said")
        check(said and all(a != b for a, b in zip(said, said[1:])), "phone: nothing announced twice in a row: %s" % said)
        check(sum("МЕНЮ ИГРОКОВ" in s for s in said) == 1, "phone: the roster heading announced once: %s" % said)
        check(any("Выбрано: Начало новой игры" in s for s in said), "phone: the item under the bar is said: %s" % said)
        check(p.js("return document.getElementById('announce').getAttribute('aria-live')") == "polite",
              "phone: announced politely")

        errors = webtest.console_errors(d)
        check(not errors, "phone: no console errors: %s" % errors)


def tablet(work, url):
    with touch_device(work, url, "tablet", (820, 1180, 2)) as (d, p, g):
        check(g["keybar"] and g["w"] == 820 and g["scale"] == "fractional",
              "tablet: the key bar and the full width: %s" % g)
        p.key("Enter")
        check(p.shows("МЕНЮ ИГРОКОВ"), "tablet: the roster by the key bar")
        p.shot("screen-tablet-820x1180.png")


def main():
    work = tempfile.mkdtemp(prefix="velmora-screens-")
    try:
        # Each device plays a game of its own (its own player folder).
        for device in (desktops, phone, tablet):
            folder = os.path.join(work, device.__name__)
            os.mkdir(folder)
            server, url = webtest.serve(os.path.join(build, "server/velmora-server"), "--dir",
                                        os.path.join(folder, "player"))
            try:
                if url:
                    device(folder, url)
            finally:
                webtest.stop(server)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    webtest.finish("screens test")


main()
