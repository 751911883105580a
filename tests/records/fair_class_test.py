"""Two students of one class: their data folders hold the class's seed file
(class.rnd) beside seed files of their own that differ. They face one market,
and with the same decisions play one course, although one plays straight
through and the other leaves and comes back twice. Without the class's seed
file the same two ways of playing give two different courses."""
import os
import shutil

from support import *

MONTHS = 8
work = scratch()


def seed_file(counter, discard):
    return bytes([counter & 255, counter >> 8, discard & 255, discard >> 8])


def student(name, own_seeds, class_seeds):
    folder = data_folder(work, name)
    open(os.path.join(folder, "rnd.rnd"), "wb").write(own_seeds)
    if class_seeds:
        open(os.path.join(folder, "class.rnd"), "wb").write(class_seeds)
    return folder


def straight(folder):
    code, _ = play(folder, NEW_GAME.format(name="Ученик") + NEXT_MONTH * MONTHS + SAVE_AND_LEAVE)
    check(code == 0, f"{folder}: one session (code {code})")


def with_restarts(folder):
    # Three sessions: 3 months, 2 months, 3 months.
    code, _ = play(folder, NEW_GAME.format(name="Ученик") + NEXT_MONTH * 3 + SAVE_AND_LEAVE)
    check(code == 0, f"{folder}: first session (code {code})")
    for months in (2, 3):
        code, _ = play(folder, LOAD_GAME + NEXT_MONTH * months + SAVE_AND_LEAVE)
        check(code == 0, f"{folder}: a later session (code {code})")


def course(folder):
    recs = records(folder)
    check(len(recs) == 1, f"{folder}: one record ({recs})")
    head, months, image = read_record(recs[0])
    check(len(months) == MONTHS, f"{folder}: {MONTHS} months recorded ({len(months)})")
    return months, series(image)


def two_students(names, seeds, class_seeds):
    """One plays straight through, the other with restarts: their courses."""
    straight_one = student(names[0], seeds[0], class_seeds)
    restarted = student(names[1], seeds[1], class_seeds)
    straight(straight_one)
    with_restarts(restarted)
    return straight_one, restarted, course(straight_one), course(restarted)


CLASS = seed_file(4711, 17)
a, _, (months_a, series_a), (months_b, series_b) = two_students(
    "ab", (seed_file(7, 3), seed_file(200, 91)), CLASS)
# The market: the economy, the demand and the competitor's prices over the
# whole course, generated with the game.
for s, what in ((0, "GNP"), (1, "inflation"), (2, "prime rate"), (3, "market demand"),
                (4, "competitor's price"), (5, "wage rate"), (6, "material 1 price")):
    check(series_a[s][1:] == series_b[s][1:], f"one market: {what}")
check(months_a == months_b, "the same decisions give the same course, restarts or not")
check(open(os.path.join(a, "class.rnd"), "rb").read() == CLASS, "the class's seed file is not moved on")

# A game of its own keeps the seed file's rules: it moves on at every start,
# so the same two ways of playing part.
_, d, (months_c, _), (months_d, _) = two_students("cd", (seed_file(7, 3), seed_file(7, 3)), None)
check(months_c[:3] == months_d[:3], "without a class: the same seed file, the same first session")
check(months_c != months_d, "without a class: restarts draw other numbers")
check(open(os.path.join(d, "rnd.rnd"), "rb").read() == seed_file(10, 6),
      "without a class: three starts moved the seed file on three times")
finish("fair_class")
