"""The course report and the class report open in headless Chromium without
console errors, and the figures read back from the pages are the course's."""
import os

from support import *
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

work = scratch()
folder = data_folder(work, "s1", envs=("KRIZIS.ENV",))
p = run([BATCH, "--dir", folder, "--env", os.path.join(folder, "KRIZIS.ENV"), "--strategy",
         "steady", "--record", folder, "--player", "Браузерова <b>&"])
check(p.returncode == 0, f"velmora-batch: {p.stderr}")
rec = records(folder)[0]
head, months, image = read_record(rec)
page = os.path.join(work, "report.html")
p = run([RESULTS, "--report", rec, "--out", page])
check(p.returncode == 0, f"velmora-results --report: {p.stderr}")
check(open(page, encoding="utf-8").read() ==
      open(rec[:-len(".jsonl")] + ".html", encoding="utf-8").read(),
      "the tool's report is the one written at the course's end")
classpage = os.path.join(work, "class.html")
check(run([RESULTS, work, "--class-report", classpage]).returncode == 0, "class report written")

opts = webdriver.ChromeOptions()
for a in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
          "--disable-background-networking", "--disable-component-update", "--disable-sync",
          f"--user-data-dir={os.path.join(work, 'chromium')}"]:
    opts.add_argument(a)
if os.geteuid() == 0:
    opts.add_argument("--no-sandbox")
opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
service = Service(executable_path="/usr/bin/chromedriver")
driver = webdriver.Chrome(options=opts, service=service)
try:
    driver.get("file://" + page)
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, f"no console errors: {errors}")
    text = lambda css: driver.find_element(By.CSS_SELECTOR, css).text.strip()
    check(driver.title.startswith("Отчет о курсе"), f"title {driver.title}")
    check(text("#sum-player") == "Браузерова <b>&", "the player's name, escaped")
    check(text("#sum-status") == "банкротство" if head["status"] == "bankrupt"
          else text("#sum-status") == "курс окончен", f"the ending: {text('#sum-status')}")
    check(text("#sum-revenue") == money(head["cumRevenue"]), "course revenue")
    check(text("#sum-profit") == money(head["cumProfit"]), "course profit")
    check(text("#sum-cash") == money(head["cash"]), "cash")
    check(text("#sum-share-end") == percent(head["endSharePct"]), "share at the end")
    check(text("#sum-months").startswith(str(len(months))), "months played")
    # The final statements hold the last month's booked figures.
    check(text('[data-figure="income.revenue.month"]') == money(double_at(image, 0xA8)),
          "income statement: revenue of the month")
    check(text('[data-figure="balance.cash.month"]') == money(double_at(image, 0x08)),
          "balance sheet: cash")
    check(text('[data-figure="cash.opening.month"]') == money(double_at(image, 0x10)),
          "cash flow: opening cash")
    check(text('[data-figure="balance.total.month"]') ==
          text('[data-figure="balance.totalAssets.month"]'), "the balance sheet balances")
    rows = driver.find_elements(By.CSS_SELECTOR, "#results tbody tr")
    check(len(rows) == len(months), f"{len(months)} rows of results, found {len(rows)}")
    for row, m in zip(rows, months):
        cell = lambda k: row.find_element(By.CSS_SELECTOR, f'[data-k="{k}"]').text.strip()
        ok = (row.get_attribute("data-month") == str(m["month"]) and
              cell("revenue") == money(m["revenue"]) and cell("profit") == money(m["profit"]) and
              cell("cash") == money(m["cash"]) and cell("marketSharePct") == percent(m["marketSharePct"]))
        check(ok, f"month {m['month']} as in the record")
    charts = driver.find_elements(By.CSS_SELECTOR, "figure.chart svg polyline")
    check(len(charts) >= 9, f"the chart lines are drawn ({len(charts)})")

    driver.get("file://" + classpage)
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, f"class report: no console errors: {errors}")
    ranked = driver.find_elements(By.CSS_SELECTOR, "#ranking tbody tr")
    check(len(ranked) == 1 and ranked[0].find_element(By.CSS_SELECTOR, '[data-k="profit"]').text
          == money(head["cumProfit"]), "class report: the course's row")
finally:
    driver.quit()
finish("report_browser")
