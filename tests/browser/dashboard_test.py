#!/usr/bin/python3
"""The class in real browsers: a class folder with two students made by the
velmora-server commands, the server serving it on loopback, each student
logging in the first time with the code in a headless Chromium of their own
and playing a month, and the instructor's dashboard in a third: both students
shown as playing, sorting kept across a reload, a course report with its
charts, the pace holding in a student's game, the message on the students'
status line, the xlsx export read back with openpyxl, the table read on a
phone's width, and the server stopped and started again under the students'
open pages.

    dashboard_test.py BUILD_DIR [--screenshot OUT.png]

--screenshot also saves the dashboard with the two students (the picture in
the README), and OUT-phone.png the same on a phone.
Only 127.0.0.1; every wait has a limit; the server and the browsers are
stopped when it ends.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import webtest
from webtest import check, until

webtest.skip_unless_browser("dashboard test")
try:
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    import openpyxl
except ImportError as e:
    print("SKIPPED: dashboard test (%s)" % e)
    sys.exit(0)

build = os.path.abspath(sys.argv[1])
shot = os.path.abspath(sys.argv[sys.argv.index("--screenshot") + 1]) if "--screenshot" in sys.argv else None
server_bin = os.path.join(build, "server/velmora-server")
INSTRUCTOR_PASSWORD = "доска и мел 2026"


def command(*args, stdin=None):
    p = subprocess.run([server_bin, *args], input=stdin, capture_output=True, text=True, timeout=60)
    if p.returncode != 0:
        raise RuntimeError("velmora-server %s: %s" % (" ".join(args), p.stderr))
    return p.stdout


class Student:
    """One student's browser on the game's page."""

    def __init__(self, driver, name):
        self.driver, self.name = driver, name

    def mirror(self):
        return self.driver.execute_script("return document.getElementById('mirror').textContent")

    def shows(self, text, secs=20):
        if until(lambda: text in self.mirror(), secs):
            return True
        print("---- %s's screen ----\n%s\n--------" % (self.name, self.mirror()), file=sys.stderr)
        return False

    def date_line(self):
        return self.mirror().split("\n")[1][:21]

    def keys(self, *k):
        self.driver.switch_to.active_element.send_keys(*k)

    def login_first_time(self, url, code, password):
        d = self.driver
        d.get(url)
        check(until(lambda: d.current_url.endswith("/login.html")), "%s: / leads to the login page" % self.name)
        d.find_element(By.ID, "with-code").click()
        d.find_element(By.ID, "name").send_keys(self.name)
        d.find_element(By.ID, "code").send_keys(code.lower())  # typed as it comes, in any case
        d.find_element(By.ID, "new-password").send_keys(password)
        d.find_element(By.ID, "again").send_keys(password + "x")
        d.find_element(By.ID, "submit").click()
        check(until(lambda: "не совпадают" in d.find_element(By.ID, "error").text),
              "%s: two different new passwords are refused on the page" % self.name)
        d.find_element(By.ID, "again").send_keys(Keys.BACKSPACE, Keys.ENTER)
        check(until(lambda: d.current_url == url), "%s: the first login leads to the game" % self.name)
        check(self.shows("Русская версия компьютерной деловой игры"), "%s: the title screen" % self.name)
        check(until(lambda: d.find_element(By.ID, "who").text == self.name),
              "%s: the page says who is logged in" % self.name)

    def start_course(self):
        """Past the title the student's own new game begins at once: the
        environment, its question, the main screen; no player to choose or name."""
        self.keys(Keys.ENTER)
        check(self.shows("Выберите файл с деловой средой"), "%s: straight to a new game" % self.name)
        self.keys(Keys.ENTER)
        check(self.shows("Вы согласны"), "%s: the new game's question" % self.name)
        self.keys(Keys.ENTER)
        check(self.shows("ГЛАВНОЕ МЕНЮ", 30), "%s: the main screen" % self.name)

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def next_month(self):
        """Asks for the next month and answers its displays; the date line after."""
        before = self.date_line()
        self.keys(Keys.HOME, Keys.ENTER)
        until(lambda: "ОГРАНИЧЕНИЕ ТЕМПА" in self.mirror() or self.date_line() != before, 10)
        if "ОГРАНИЧЕНИЕ ТЕМПА" in self.mirror():
            return before
        until(lambda: self.keys(Keys.ESCAPE) or ("ГЛАВНОЕ МЕНЮ" in self.mirror() and self.date_line() != before),
              30, 0.3)
        return self.date_line()

    def notice(self):
        return self.driver.find_element(By.ID, "notice").text


def main():
    work = tempfile.mkdtemp(prefix="velmora-dashboard-")
    klass = os.path.join(work, "class")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    command("init", klass)
    command("set-instructor-password", klass, stdin=INSTRUCTOR_PASSWORD + "\n")
    codes = {}
    for name in ("Анна Петрова", "Борис Зуев"):
        codes[name] = command("add-student", klass, name).strip().split("\n")[-1]
    server, url = webtest.serve(server_bin, "--class", klass)
    drivers = []
    try:
        if not url:
            return

        def browser(name):
            d = webtest.start(os.path.join(work, "chromium-" + name))
            drivers.append(d)
            return d

        anna = Student(browser("anna"), "Анна Петрова")
        boris = Student(browser("boris"), "Борис Зуев")
        for s, password in ((anna, "пароль Анны 1"), (boris, "boris-password")):
            s.login_first_time(url, codes[s.name], password)
            s.start_course()
        anna_month = anna.next_month()
        boris.next_month()

        # The instructor: the login page first, then the dashboard.
        d = browser("instructor")
        d.get(url + "instructor")
        errors = webtest.console_errors(d)
        check(not errors, "the instructor's login page: no console errors: %s" % errors)
        d.find_element(By.ID, "password").send_keys("not the password", Keys.ENTER)
        check(until(lambda: "Неверное" in d.find_element(By.ID, "error").text),
              "a wrong instructor's password is refused")
        webtest.console_errors(d)  # the refusal's 401 is one
        d.find_element(By.ID, "password").clear()
        d.find_element(By.ID, "password").send_keys(INSTRUCTOR_PASSWORD, Keys.ENTER)
        check(until(lambda: d.find_elements(By.ID, "rows")), "the dashboard after the instructor's login")

        def names():
            return [r.find_element(By.CSS_SELECTOR, "th").text for r in d.find_elements(By.CSS_SELECTOR, "#rows tr")]

        def playing():
            return sorted(r.find_element(By.CSS_SELECTOR, "th").text
                          for r in d.find_elements(By.CSS_SELECTOR, '#rows tr[data-activity="playing"]'))

        check(until(lambda: playing() == [anna.name, boris.name]), "both students shown as playing: %s" % playing())
        def months():
            return [c.text for c in d.find_elements(By.CSS_SELECTOR, "#rows td:nth-child(3)")]

        check(until(lambda: [m[:2] for m in months()] == ["1 ", "1 "]), "both at month 1: %s" % months())

        # Sorting: by name both ways, and the choice kept across a reload.
        def sort_by(key):
            d.find_element(By.CSS_SELECTOR, '[data-sort="%s"]' % key).click()

        def sorted_by():
            th = d.find_elements(By.CSS_SELECTOR, 'th[aria-sort="ascending"], th[aria-sort="descending"]')
            return (th[0].find_element(By.TAG_NAME, "button").get_attribute("data-sort"),
                    th[0].get_attribute("aria-sort")) if th else None

        check(names() == [anna.name, boris.name], "sorted by name at first: %s" % names())
        sort_by("name")
        check(names() == [boris.name, anna.name], "by name, the other way: %s" % names())
        sort_by("profit")
        check(sorted_by() == ("profit", "descending"), "by profit, highest first: %s" % (sorted_by(),))
        d.refresh()
        check(until(lambda: len(names()) == 2) and sorted_by() == ("profit", "descending"),
              "the sort is kept across a reload: %s" % (sorted_by(),))
        time.sleep(5)  # a poll has come and gone
        check(sorted_by() == ("profit", "descending") and len(names()) == 2, "the sort is kept across a poll")

        # At a laptop's width every column is in view; on a phone each student
        # is a card with every figure inside the screen's width.
        frame = d.execute_script("return [outerWidth - innerWidth, outerHeight - innerHeight]")
        d.set_window_size(1280 + frame[0], 800 + frame[1])
        check(until(lambda: d.execute_script("return innerWidth") == 1280), "the dashboard at 1280 px")
        wide = d.execute_script("const b = document.querySelector('.scroll'); return [b.scrollWidth, b.clientWidth]")
        check(wide[0] <= wide[1], "at 1280 px every column is in view: %s" % wide)
        if shot:
            time.sleep(0.5)
            d.save_screenshot(shot)
        d.set_window_size(1400, 1000)
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        time.sleep(0.5)
        cards = d.execute_script("""
            return [document.documentElement.scrollWidth,
                    Array.from(document.querySelectorAll('#rows tr'), tr =>
                      Array.from(tr.children, c => [c.getBoundingClientRect().left, c.getBoundingClientRect().right,
                                                    c.textContent, getComputedStyle(c, '::before').content]))];""")
        check(cards[0] <= 390, "on a phone the page is no wider than the phone: %s" % cards[0])
        for row in cards[1]:
            check(len(row) == len(cards[1][0]) and all(0 <= l and r <= 390 and t for l, r, t, _ in row),
                  "on a phone every figure of a student is in view: %s" % row)
            check(all(label.strip('"') for _, _, _, label in row[1:]), "on a phone every figure has its heading: %s" % row)
        if shot:
            d.save_screenshot(shot.replace(".png", "-phone.png"))
        d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        # A student's row opens the course report, charts included.
        row = [r for r in d.find_elements(By.CSS_SELECTOR, "#rows tr")
               if r.find_element(By.CSS_SELECTOR, "th").text == anna.name][0]
        row.click()
        frame = d.find_element(By.ID, "report-frame")
        check(until(lambda: frame.is_displayed()), "the report's frame is shown")
        # Anna's month kept the decisions the game began with: her history says so.
        check(until(lambda: d.find_element(By.ID, "decisions").is_displayed() and
                    d.find_element(By.ID, "decisions-none").is_displayed()),
              "the decision history is shown, with no change in Anna's month")
        d.switch_to.frame(frame)
        check(until(lambda: d.find_elements(By.CSS_SELECTOR, "#sum-player")), "the report is in the frame")
        check(d.find_element(By.CSS_SELECTOR, "#sum-player").text == anna.name, "the report is Anna's")
        check(len(d.find_elements(By.CSS_SELECTOR, "figure.chart svg")) >= 4, "the report has its charts")
        d.switch_to.default_content()

        # The pace: Anna has played month 1 of her course; up to month 1 holds her there.
        d.find_element(By.ID, "pace-months").send_keys("1")
        d.find_element(By.CSS_SELECTOR, "#pace button[type=submit]").click()
        check(until(lambda: "до месяца 1" in d.find_element(By.ID, "pace-now").text), "the pace is shown as set")
        for folder in ("", "students/s1", "students/s2"):
            with open(os.path.join(klass, folder, "pace.txt")) as f:
                check("months 1" in f.read(), "the pace in %s/pace.txt" % (folder or "the class folder"))
        check(anna.next_month() == anna_month and anna.shows("Преподаватель разрешил сыграть 1 мес."),
              "the pace holds Anna at her month")
        anna.keys(Keys.ESCAPE)
        check(anna.shows("ГЛАВНОЕ МЕНЮ") and anna.date_line() == anna_month, "the game goes on where it was")
        d.find_element(By.ID, "pace-clear").click()
        check(until(lambda: "без ограничения" in d.find_element(By.ID, "pace-now").text), "the pace is cleared")
        check(not os.path.exists(os.path.join(klass, "students/s1/pace.txt")), "the pace is gone from Anna's folder")

        # The message reaches both students' status lines, and goes when cleared.
        text = "Перерыв 10 минут · A ten-minute break"
        d.find_element(By.ID, "message-text").send_keys(text, Keys.ENTER)
        for s in (anna, boris):
            check(until(lambda: s.notice() == text), "%s's status line has the message: %r" % (s.name, s.notice()))
        d.find_element(By.ID, "message-clear").click()
        check(until(lambda: anna.notice() == ""), "the message is cleared from the status line")

        # The xlsx export through the page, read back.
        d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        d.find_element(By.CSS_SELECTOR, '[data-export="/instructor/export.xlsx"]').click()
        book = os.path.join(downloads, "class.xlsx")
        check(until(lambda: os.listdir(downloads) == ["class.xlsx"], 30),
              "the xlsx is downloaded: %s" % os.listdir(downloads))
        if os.path.exists(book):
            wb = openpyxl.load_workbook(book, read_only=True)
            cells = {str(c) for ws in wb.worksheets for r in ws.iter_rows(values_only=True) for c in r if c}
            check({anna.name, boris.name} <= cells, "both students are in the workbook")
        check(os.listdir(os.path.join(klass, "exports")) == [], "no export is left in the class folder")

        # A second tab takes Boris's game over; the first says so and can take it back.
        first = boris.driver.current_window_handle
        boris.driver.switch_to.new_window("tab")
        boris.driver.get(url)
        check(boris.shows("ГЛАВНОЕ МЕНЮ"), "the second tab has Boris's game")
        boris.driver.switch_to.window(first)
        check(until(lambda: boris.driver.find_element(By.ID, "elsewhere").is_displayed()),
              "the first tab says the game is open elsewhere")
        boris.driver.find_element(By.ID, "play-here").click()
        check(until(lambda: not boris.driver.find_element(By.ID, "elsewhere").is_displayed()
                    and boris.driver.find_element(By.ID, "status").get_attribute("data-state") == "connected"),
              "the first tab takes the game back")

        for who, driver in (("Anna", anna.driver), ("the dashboard", d)):
            errors = webtest.console_errors(driver)
            check(not errors, "%s: no console errors (a refused script or style shows here): %s" % (who, errors))

        # The server stopped (every game saved) and started again: the student's
        # page says so in plain words, connects again by itself and is back in
        # the saved game, never in the roster or a name field.
        port = int(url.rstrip("/").rsplit(":", 1)[1])
        webtest.stop(server)
        check(until(lambda: "Сервер остановлен, игра сохранена — страница подключится сама" in anna.status(), 10),
              "Anna's page says the server stopped: %r" % anna.status())
        server, again = webtest.serve(server_bin, "--class", klass, port=port)
        check(again == url, "the server is back at %s" % again)
        check(until(lambda: anna.driver.find_element(By.ID, "status").get_attribute("data-state") == "connected", 30),
              "Anna's page connected again by itself: %r" % anna.status())
        check(anna.shows("ГЛАВНОЕ МЕНЮ", 30) and anna.date_line() == anna_month,
              "Anna is back in her saved game at her month")
        check("МЕНЮ ИГРОКОВ" not in anna.mirror() and "Введите полное имя" not in anna.mirror(),
              "Anna was not asked for a player")

        # Logging out ends the sessions: the login pages again.
        d.find_element(By.ID, "logout").click()
        check(until(lambda: d.find_elements(By.CSS_SELECTOR, 'form[data-kind="instructor"]')),
              "the instructor's logout leads to the login")
        anna.driver.find_element(By.ID, "logout").click()
        check(until(lambda: anna.driver.current_url.endswith("/login.html")), "Anna's logout leads to the login")
        anna.driver.get(url)
        check(anna.driver.current_url.endswith("/login.html"), "after the logout / is the login page again")
    finally:
        for driver in drivers:
            driver.quit()
        webtest.stop(server)
        shutil.rmtree(work, ignore_errors=True)
    webtest.finish("dashboard test")


main()
