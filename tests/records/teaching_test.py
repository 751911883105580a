"""The course report's comparisons and marks against known answers: a price
set before a known month is marked at that month on the charts and in the
chronicle; the automatic players' figures are velmora-batch's own for the
same environment and seed file; a course played without decisions is the
passive player's; the class report's median of three courses is the middle
one."""
import os
import re
import shutil

from support import *

work = scratch()


def report_of(folder):
    pages = sorted(glob.glob(os.path.join(folder, "courses", "*.html")))
    check(len(pages) == 1, f"one course report in {folder} (found {pages})")
    return open(pages[0], encoding="utf-8").read() if pages else ""


def compare_rows(page):
    """The comparison table: {who: {key: cell text}}."""
    rows = {}
    for who, body in re.findall(r'<tr data-who="([a-z0-9]+)"[^>]*>(.*?)</tr>', page, re.S):
        rows[who] = dict(re.findall(r'data-k="([a-zA-Z]+)">([^<]*)<', body))
    return rows


# A student sets the price before the third month played.
game = data_folder(work, "game")
PRICE = 533
SET_PRICE = f'End Enter Enter "{PRICE}" Enter Esc "!"\n'
code, _ = play(game, NEW_GAME.format(name="Петрова") + NEXT_MONTH * 2 + SET_PRICE +
               NEXT_MONTH * 2 + QUIT)
check(code == 0, f"the game ends with code 0 (got {code})")
head, months, _ = read_record(records(game)[0])
first = head["startMonth"]
check([m["price"] for m in months][2:] == [PRICE, PRICE] and months[1]["price"] != PRICE,
      f"the record has the price from month {first + 2}: {[m['price'] for m in months]}")
page = report_of(game)
chronicle = dict(re.findall(r'<tr data-month="(\d+)"><td>[^<]*</td><td><ul>(.*?)</ul>', page))
price_months = [int(m) for m, body in chronicle.items() if "Цена" in body]
check(price_months == [first + 2], f"the chronicle has the price change in month {first + 2}: "
      f"{price_months}")
check(f"${PRICE}" in chronicle.get(str(first + 2), ""), "the chronicle gives the new price")
marks = re.findall(r'<rect class="mark" data-point="(\d+)"[^>]*><title>([^<]*)</title>', page)
price_marks = sorted({int(p) for p, title in marks if f"Цена ${months[1]['price']:,.0f} → ${PRICE}" in title})
check(price_marks == [2], f"the charts mark the price at their third month: {price_marks} {marks[:3]}")

# Where the money went adds up: sales less the costs plus the interest is the
# course's profit.
costs = re.search(r'data-k="costsProfit">([^<]*)<', page)
summary = re.search(r'id="sum-profit">([^<]*)<', page)
check(costs and summary and costs.group(1) == summary.group(1) == money(head["cumProfit"]),
      f"the costs leave the course's profit: {costs and costs.group(1)}, "
      f"{summary and summary.group(1)}, {money(head['cumProfit'])}")

# The same seed file and environment for velmora-batch, three strategies.
played = {}
for strategy in ("passive", "steady", "reckless"):
    d = data_folder(work, strategy)
    p = run([BATCH, "--dir", d, "--env", os.path.join(d, "NORMAL.ENV"), "--strategy", strategy,
             "--record", d, "--player", strategy])
    check(p.returncode == 0, f"velmora-batch {strategy} runs: {p.stderr}")
    played[strategy] = (d, read_record(records(d)[0])[0], compare_rows(report_of(d)))

_, passive_head, rows = played["passive"]
for who in ("steady", "passive"):
    d, h, own = played[who]
    got = rows.get(who, {})
    want = {"months": str(h["monthsPlayed"]), "revenue": money(h["cumRevenue"]),
            "profit": money(h["cumProfit"]), "cash": money(h["cash"]),
            "retained": money(h["retainedEarnings"]), "share": percent(h["endSharePct"])}
    check({k: got.get(k) for k in want} == want,
          f"the {who} player beside the passive course is velmora-batch's {who} course: "
          f"{got} against {want}")
check(rows.get("student") == rows.get("passive"),
      "a course played without decisions has the passive player's figures")
check(played["steady"][2].get("steady") == played["steady"][2].get("student"),
      "velmora-batch's steady course has the steady player's figures")

# The bankrupt course against the automatic players over its own months: the
# passive player's profit then is the passive course's over the same months.
d, h, _ = played["reckless"]
check(h["status"] == "bankrupt", f"the reckless course goes bankrupt: {h['status']}")
_, reckless_months, _ = read_record(records(d)[0])
_, passive_months, _ = read_record(records(played["passive"][0])[0])
last = reckless_months[-1]["month"]
same = re.search(r'id="same-months">([^<]*)<', report_of(d))
want = money(sum(m["profit"] for m in passive_months if m["month"] <= last))
check(same and f"«пассивный» — {want}" in same.group(1) and
      f"ваша — {money(h['cumProfit'])}" in same.group(1),
      f"the bankrupt course's months against the passive player's: {same and same.group(1)}, {want}")

# In a class (its seed file beside the student's), the automatic players face
# the class's market: the passive one is still the course played without decisions.
d = data_folder(work, "in-class")
open(os.path.join(d, "class.rnd"), "wb").write(bytes([0x2A, 0, 0x11, 0]))
p = run([BATCH, "--dir", d, "--env", os.path.join(d, "NORMAL.ENV"), "--record", d])
check(p.returncode == 0, f"velmora-batch runs in a class: {p.stderr}")
in_class = compare_rows(report_of(d))
check(in_class.get("student") == in_class.get("passive") and
      in_class.get("student") != rows.get("student"),
      f"in a class the passive player is the passive course of the class's market: {in_class}")

# A class of the three: its median profit is the middle course's.
out = os.path.join(work, "class.html")
p = run([RESULTS] + [played[s][0] for s in played] + ["--class-report", out])
check(p.returncode == 0, f"velmora-results --class-report runs: {p.stderr}")
spread = open(out, encoding="utf-8").read() if os.path.exists(out) else ""
median = re.search(r'<tr data-who="median">.*?data-q="profit">([^<]*)<', spread, re.S)
profits = sorted(played[s][1]["cumProfit"] for s in played)
check(median and median.group(1) == money(profits[1]),
      f"the class report's median profit is the middle course's {money(profits[1])}: "
      f"{median.group(1) if median else None}")

finish("teaching")
