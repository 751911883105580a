"""A course played by velmora-script: its record agrees month by month with
the saved game's monthly series and with velmora-batch's CSV of the same
course; the saved game resumed continues the same record, and leaving without
saving writes the report and shows its name before the goodbye."""
import csv
import os

from support import *

work = scratch()
game = data_folder(work, "game")
batch = data_folder(work, "batch")
MONTHS = 6

code, _ = play(game, NEW_GAME.format(name="Сидоров") + NEXT_MONTH * MONTHS + SAVE_AND_LEAVE)
check(code == 0, f"the first session ends with code 0 (got {code})")
recs = records(game)
check(len(recs) == 1, f"one course record (found {recs})")
head, months, image = read_record(recs[0])
save = open(os.path.join(game, "one.sav"), "rb").read()
check(len(save) == GAME_RECORD_SIZE, "one.sav is a whole game record")
saved = series(save)
check(series(image) == saved, "the record's image has the saved game's series")
check(head["status"] == "playing" and head["player"] == "Сидоров" and head["slot"] == 1,
      f"header names the player and a course in play: {head}")
check(head["environment"] == "NORMAL.ENV", "the header names the environment file")
first = head["startMonth"]
check([m["month"] for m in months] == list(range(first, first + MONTHS)),
      f"months {first}..{first + MONTHS - 1} recorded: {[m['month'] for m in months]}")

# Each month's figures against the series the game keeps of it.
S = {"revenue": 10, "profit": 11, "price": 14, "advertising": 15, "unitsSold": 16,
     "marketSharePct": 17, "rdBudget": 18, "qualityBudget": 19, "techBudget": 20,
     "retainedEarnings": 24, "loans": 26, "inventoryValue": 28, "uniqueness": 32,
     "satisfaction": 33, "competitorPrice": 4, "marketDemand": 3}
K = {"revenue", "profit", "advertising", "rdBudget", "qualityBudget", "techBudget",
     "retainedEarnings", "loans", "inventoryValue"}
for m in months:
    for key, s in S.items():
        v = m[key]
        want = saved[s][m["month"]]
        got = trunc_k(v) if key in K else round(v * 100) if key == "marketSharePct" else int(v)
        check(got == want, f"month {m['month']} {key}: record {v} vs series {want}")

# velmora-batch plays the same course from the same seeds, making no decisions.
csv_path = os.path.join(work, "batch.csv")
p = run([BATCH, "--dir", batch, "--env", os.path.join(batch, "NORMAL.ENV"),
         "--months", str(MONTHS), "--csv", csv_path, "--record", batch, "--player", "Сидоров"])
check(p.returncode == 0, f"velmora-batch ran: {p.stderr}")
rows = list(csv.reader(open(csv_path, encoding="utf-8")))
names = rows[0][1:]
for row in rows[1:]:
    mo = int(row[0])
    check([int(x) for x in row[1:]] == [saved[s][mo] for s in range(SERIES)],
          f"batch CSV month {mo} equals the saved series")
bhead, bmonths, _ = read_record(records(batch)[0])
for a, b in zip(months, bmonths):
    same = {k: v for k, v in a.items()} == {k: v for k, v in b.items()}
    check(same, f"month {a['month']}: the batch's record equals the game's")

# The saved game comes back, plays two more months, and the player leaves
# without saving: the same record goes on and the report is shown.
code, out = play(game, LOAD_GAME + NEXT_MONTH * 2 + QUIT)
check(code == 0, f"the second session ends with code 0 (got {code})")
check(records(game) == recs, f"the resumed game kept its record: {records(game)}")
head, months, image = read_record(recs[0])
check(head["status"] == "quit", f"status quit: {head['status']}")
check(len(months) == MONTHS + 2 and months[-1]["month"] == first + MONTHS + 1,
      f"{MONTHS + 2} months, the last {first + MONTHS + 1}")
report = recs[0][:-len(".jsonl")] + ".html"
check(os.path.isfile(report), "the report is beside the record")
name = "courses/" + os.path.basename(report)
check("Отчет о курсе записан в файл" in out and name in out,
      "the screen named the report before the goodbye")
finish("course_agrees")
