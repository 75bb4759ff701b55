#!/usr/bin/env python3
"""Work past midnight, the work log entered just after it (which retires the
day before's granule file), then the clock set back across midnight into
the day before: the tracker writes that day's granule file again, anew
from its whole slot file when it is started there. Then the day before
ends a second time, with the tracker running or ended before it. The work
log entered once the morning after must equal the one of the same night
entered only then, and the items written from the night's activities:
nothing of the day before is booked twice, nothing is lost.

  midnight_setback_test.py BUILD

The exit status is 0 when the day held, 1 when it did not.
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_plan  # noqa: E402
from day_run import Build  # noqa: E402
from day_test import differences, play_day  # noqa: E402
import started_programs  # noqa: E402

WORD, _, EXCEL, NOTEPAD, FIREFOX = day_plan.ACTIVITIES
GRANULE = 120  # seconds: a short day


def night(notepad, excel, after_set_back=(), at_midnight=()):
    """Word from 23:50 to 00:08, the work log entered, the clock set back to
    23:56, `notepad` granules of Notepad with the events `after_set_back`
    (each an event and how many seconds into Notepad), `excel` granules of
    Excel, with the events `at_midnight` before them, then Firefox. Firefox
    fills the night's last granule, which the import leaves while a tracker
    may still write it: its items are not compared."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 23, 50), GRANULE)
    script.work(WORD, 9)
    script.event("import")
    script.set_back(6)
    for event, later in after_set_back:
        script.event(event, later=later)
    script.work(NOTEPAD, notepad)
    for event in at_midnight:
        script.event(event)
    script.work(EXCEL, excel)
    script.work(FIREFOX, 1, counted=False)
    return script.day()


NIGHTS = {
    # Excel past midnight again, the tracker running or started again as
    # Notepad comes to the front.
    "running": night(1, 4),
    "restarted": night(1, 4, [("restart", 0)]),
    # Entered at midnight, before the running tracker has gone on to the
    # later day: it still writes the day before's last granule.
    "entered at midnight": night(2, 2, at_midnight=["import"]),
    # Ended in the day before's last granule, which its next start writes;
    # entered after midnight before that start.
    "ended before midnight": night(2, 2, [("quit", GRANULE + GRANULE // 2)], ["import", "start"]),
}


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="tv-midnight-setback-")
    problems = []
    with started_programs.ended_with(folder):
        for name, day in NIGHTS.items():
            # The import after midnight is played in the perturbed run alone.
            entered, _ = play_day(build, day, os.path.join(folder, name, "entered"), True)
            once, _ = play_day(build, day, os.path.join(folder, name, "once"), False)
            found = differences("the day entered once", entered, once)
            compared = [" | ".join(i.split(" | ")[:3]) for i in entered if not i.startswith(FIREFOX.subject)]
            found += differences("the items written from the day", compared, day.expected)
            if found:
                problems += [f"{name}, work log:"] + [f"  {i}" for i in entered] + found
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
