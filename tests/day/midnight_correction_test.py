#!/usr/bin/env python3
"""The clock corrected by half a minute on midnight while tlwatch records,
the work log entered through outlook-host with the add-in from its
registration: the half minute lived again folds into the day before's last
granule, as any correction of seconds does, judged against what the user
did.

Word from 23:50 to midnight, the clock set back at 00:00:00 to 23:59:30,
Notepad for that half minute, then Excel for ten minutes past midnight and
Firefox for five (the night's last granule, which is not compared). The day
before's granule file writes no granule twice and no line without an
application; the running tracker's file for it equals the one its next
start writes again from the slot file, and `granularize`'s. The work log
entered the morning after, with and without an import after midnight,
holds no two items that overlap by more than the half minute, and each
activity's minutes to within a granule.

  midnight_correction_test.py BUILD

The exit status is 0 when the night held, 1 when it did not.
"""
import collections
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import day_plan  # noqa: E402
from clock_correction_test import judged  # noqa: E402
from day_run import Build  # noqa: E402
from day_test import differences, folded_once, item_time, play_day  # noqa: E402

WORD, _, EXCEL, NOTEPAD, FIREFOX = day_plan.ACTIVITIES
GRANULE = 300
WENT_BACK = 30
DAY_BEFORE = "20240311"
WORKED = {WORD: 10, NOTEPAD: WENT_BACK / 60, EXCEL: 10}


def night():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 23, 50), GRANULE)
    line = script.timeline
    line.work(WORD, 600, 2)
    line.set_back(WENT_BACK)
    line.work(NOTEPAD, WENT_BACK, 2)
    script.event("import", later=90)
    line.work(EXCEL, 600, 2)
    line.work(FIREFOX, GRANULE, 2)
    return script.day()


def overlapping(items):
    """Items, of any activity, that overlap by more than the clock went
    back: an elapsed minute booked twice."""
    spans = [(text.split(" | ")[0], item_time(text.split(" | ")[1]), item_time(text.split(" | ")[2]))
             for text in items]
    problems = []
    for i, (subject, start, end) in enumerate(spans):
        for other, o_start, o_end in spans[i + 1:]:
            overlap = (min(end, o_end) - max(start, o_start)).total_seconds()
            if overlap > WENT_BACK:
                problems.append(f"  {subject} {start:%H:%M}-{end:%H:%M} and {other} {o_start:%H:%M}-{o_end:%H:%M}"
                                f" overlap by {overlap / 60:g} minutes")
    return problems


def granules_written_twice(text):
    """The granules of a granule file's text that more than one of its
    primary lines ends, and the lines that name no application."""
    ends = collections.Counter()
    problems = []
    for line in text.decode(errors="replace").split("\n"):
        if not line.startswith("<slot>"):
            continue
        if "<AppName>" not in line:
            problems.append(f"  a line of {DAY_BEFORE} names no application: {line[:120]}")
        elif "<Detail>1</Detail>" not in line:
            ends[int(re.search(r"<EndTime>(\d+)</EndTime>", line).group(1))] += 1
    problems += [f"  the granule ending at {end}s of {DAY_BEFORE} is written {n} times"
                 for end, n in sorted(ends.items()) if n > 1]
    return problems


def booked(log):
    """The work log's items without the night's last activity."""
    counted = [" | ".join(i.split(" | ")[:3]) for i in log]
    return [i for i in counted if not i.startswith(FIREFOX.subject)]


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    day = night()
    problems = []
    with tempfile.TemporaryDirectory(prefix="tv-midnight-correction-") as folder:
        running = {}
        once, run = play_day(build, day, os.path.join(folder, "once"), False,
                             lambda ended: running.update(ended.granule_files()))
        rewritten = run.granule_files()
        problems += granules_written_twice(rewritten[DAY_BEFORE])
        if running.get(DAY_BEFORE) != rewritten[DAY_BEFORE]:
            problems.append(f"  the running tracker's granules of {DAY_BEFORE} differ from those its next start"
                            " writes again")
        _, _, console = folded_once(build, day, run, os.path.join(folder, "console"))
        problems += console
        entered, _ = play_day(build, day, os.path.join(folder, "entered"), True)
        problems += differences("the night entered once", entered, once)
        for log in (once, entered):
            problems += overlapping(booked(log)) + judged(booked(log), WORKED, GRANULE)
        if problems:
            problems = ["work log:"] + [f"  {i}" for i in once] + problems
    print("\n".join(problems), end="\n" if problems else "")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
