"""A class of 30 courses made by velmora-batch with different strategies,
environments and lengths: velmora-results ranks it correctly, and its CSV,
xlsx workbook and class report agree with each other and with the records."""
import csv
import html.parser
import io
import os

import openpyxl
from support import *

work = scratch()
ENVS = ["NORMAL.ENV", "KRIZIS.ENV", "ROST.ENV"]
STRATEGIES = ["passive", "steady", "reckless"]
for i in range(30):
    folder = data_folder(work, f"student{i + 1:02d}", envs=tuple(ENVS))
    env, strategy = ENVS[i % 3], STRATEGIES[(i // 3) % 3]
    args = [BATCH, "--dir", folder, "--env", os.path.join(folder, env), "--strategy", strategy,
            "--record", folder, "--player", f"Студент {i + 1:02d}", "--slot", str(i % 9 + 1)]
    if i % 4 == 3:
        args += ["--months", str(3 + i % 7)]  # still in play
    p = run(args)
    check(p.returncode == 0, f"course {i + 1}: {p.stderr}")
# A foreign file and a torn record among them.
open(os.path.join(work, "student01", "courses", "notes.txt"), "w").write("notes")
torn = records(os.path.join(work, "student02"))[0]
open(os.path.join(work, "student02", "courses", "torn.jsonl"), "w").write(open(torn).read()[:5000])

courses = []
for d in sorted(os.listdir(work)):
    for r in records(os.path.join(work, d)):
        if r.endswith("torn.jsonl"):
            continue
        head, months, image = read_record(r)
        # The record's figures are the sums of the months played; the months the
        # game played by itself before the start are apart, and with them make
        # the game's own history figures of the course.
        for key, arr, month_key in (("cumRevenue", 0, "revenue"), ("cumProfit", 1, "profit")):
            played = round(sum(m[month_key] for m in months), 2)
            check(abs(played - head[key]) < 0.005, f"{r}: {key} {head[key]} is the months' {played}")
            warm = "warmUpRevenue" if arr == 0 else "warmUpProfit"
            check(abs(head[key] + head[warm] - player_history(image, arr)) < 0.011,
                  f"{r}: {key} and {warm} make the game's history figure")
        check(head["minorVersion"] == 1 and head["warmUpMonths"] == head["startMonth"] - 1,
              f"{r}: minor version and the months before the start")
        check(len(months) == head["monthsPlayed"], f"{r}: months counted")
        courses.append((head, months, r))
check(len(courses) == 30, f"30 courses read ({len(courses)})")
# By a figure, courses played to their end come first and bankrupt ones last.
TIER = {"over": 0, "bankrupt": 2}
tier = lambda c: TIER.get(c[0]["status"], 1)
expected = sorted(courses, key=lambda c: (tier(c), -c[0]["cumProfit"], c[0]["player"], c[0]["started"]))
check(len({c[0]["status"] for c in courses} & {"over", "bankrupt", "playing"}) == 3,
      "the class has finished, bankrupt and unfinished courses")

outputs = scratch()
out = {k: os.path.join(outputs, f"class.{k}") for k in ("csv", "xlsx", "html")}
p = run([RESULTS, work, "--csv", out["csv"], "--xlsx", out["xlsx"], "--class-report", out["html"]])
check(p.returncode == 0, f"velmora-results: {p.stderr}")
check("notes.txt: посторонний файл" in p.stderr and "torn.jsonl: строка" in p.stderr,
      f"the foreign file and the torn record are listed: {p.stderr}")
table = [l for l in p.stdout.splitlines() if l[:3].strip().isdigit()]
check([l.split()[2] for l in table] == [c[0]["player"].split()[1] for c in expected],
      "the printed table is ranked by profit")

rows = list(csv.DictReader(open(out["csv"], encoding="utf-8", newline="")))
check([r["player"] for r in rows] == [c[0]["player"] for c in expected], "CSV ranked by profit")
check(all(float(r["profit"]) == c[0]["cumProfit"] and float(r["revenue"]) == c[0]["cumRevenue"]
          and int(r["months"]) == len(c[1]) and r["status"] == c[0]["status"]
          for r, c in zip(rows, expected)), "CSV figures are the records'")
check(open(out["csv"], "rb").read().count(b"\r\n") == 31, "CSV lines end in CRLF")

wb = openpyxl.load_workbook(out["xlsx"], read_only=True)
check(len(wb.sheetnames) == 31 and wb.sheetnames[0] == "Итоги", f"sheets: {wb.sheetnames[:3]}")
summary = list(wb["Итоги"].iter_rows(min_row=2, values_only=True))
check([r[1] for r in summary] == [c[0]["player"] for c in expected], "xlsx summary ranked")
check(all(abs(r[10] - c[0]["cumProfit"]) < 0.01 for r, c in zip(summary, expected)),
      "xlsx profits are the records'")
for n, (head, months, _) in enumerate(expected[:5]):
    ws = wb[wb.sheetnames[n + 1]]
    got = list(ws.iter_rows(min_row=2, values_only=True))
    titles = next(ws.iter_rows(max_row=1, values_only=True))
    rev, prof = titles.index("Доход"), titles.index("Прибыль")
    check([r[1] for r in got] == [m["month"] for m in months] and
          [r[rev] for r in got] == [m["revenue"] for m in months] and
          [r[prof] for r in got] == [m["profit"] for m in months],
          f"sheet {wb.sheetnames[n + 1]} holds the months of {head['player']}")


class Ranking(html.parser.HTMLParser):
    players, profits, _cell = [], [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "td" and a.get("data-k") in ("player", "profit"):
            self._cell = a["data-k"]

    def handle_data(self, data):
        if self._cell == "player":
            self.players.append(data)
        elif self._cell == "profit":
            self.profits.append(data)
        self._cell = None


page = Ranking()
page.feed(open(out["html"], encoding="utf-8").read())
check(page.players == [c[0]["player"] for c in expected], "class report ranked as the CSV")
check(page.profits == [money(c[0]["cumProfit"]) for c in expected], "class report's profits")

# Sorting the other way, by another column, and the filters.
def players(*args):
    p = run([RESULTS, work, "--csv", out["csv"], *args])
    return [r["player"] for r in csv.DictReader(open(out["csv"], encoding="utf-8", newline=""))]

by_name = sorted(c[0]["player"] for c in courses)
check(players("--sort", "player") == by_name, "--sort player: alphabetical")
check(players("--sort", "player", "--reverse") == by_name[::-1], "--reverse")
check(players("--sort", "revenue") ==
      [c[0]["player"] for c in sorted(courses, key=lambda c: (tier(c), -c[0]["cumRevenue"], c[0]["player"]))],
      "--sort revenue")
check(len(players("--env", "krizis.env")) == 10, "--env keeps one environment")
in_play = [c for c in courses if c[0]["status"] == "playing"]
check(len(players("--in-play")) == len(in_play) > 0, "--in-play")
check(len(players("--finished")) == 30 - len(in_play), "--finished")
# The instructor's score: a bankrupt course loses its points and still ranks
# below every course played to its end.
p = run([RESULTS, work, "--csv", out["csv"], "--score", "share=0.5,profit=2,bankrupt=-100"])
check(p.returncode == 0, f"--score: {p.stderr}")
scored = list(csv.DictReader(open(out["csv"], encoding="utf-8", newline="")))
def score(h):
    return round(2 * h["cumProfit"] / 1e6 + 0.5 * h["endSharePct"] - (100 if h["status"] == "bankrupt" else 0), 2)
by_score = sorted(courses, key=lambda c: (tier(c), -score(c[0]), c[0]["player"], c[0]["started"]))
check([r["player"] for r in scored] == [c[0]["player"] for c in by_score], "ranked by the score")
check(all(abs(float(r["score"]) - score(c[0])) < 0.006 for r, c in zip(scored, by_score)),
      "the score column is the rule's")
p = run([RESULTS, work, "--score", "profit=1,luck=3"])
check(p.returncode == 2 and "luck" in p.stderr, f"an unknown part of the score is refused: {p.stderr}")
p = run([RESULTS, work, "--csv", out["csv"], "--ru-excel"])
text = open(out["csv"], encoding="utf-8-sig", newline="").read()
check(text.startswith("Место;Игрок;") and "," in text.split("\r\n")[1], "--ru-excel form")
p = run([RESULTS, work, "--csv", torn])
check(p.returncode == 2 and open(torn).read(5000) == open(torn).read()[:5000],
      "an output over a file read is refused")
finish("class")
