#!/usr/bin/env python3
"""The tracker ended seconds after the clock, set back across midnight,
came back to the later day, the work log entered before its next start:
that day's granule whose period was over before the clock went back is in
the work log then, whether or not a pass of the running tracker came
between the clock's return and the end.

Word from 23:50 to 00:09, inside a granule, the clock set back to 23:59,
Excel over midnight again to 00:00:05, the tracker ended and the work log
entered: Word is booked to the end of its granule, 00:10 of the later day,
once.

  midnight_return_end_test.py BUILD

The exit status is 0 when the night held, 1 when it did not.
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_plan  # noqa: E402
from day_run import Build, Run  # noqa: E402
from day_test import item_time  # noqa: E402
import started_programs  # noqa: E402

WORD, _, EXCEL, NOTEPAD, FIREFOX = day_plan.ACTIVITIES
GRANULE = 300
LATER_DAY = "2024-03-12"


def night():
    """The night and the entry at which the tracker ends."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 23, 50), GRANULE)
    script.timeline.work(WORD, 19 * 60, 2)
    script.timeline.set_back(10 * 60)
    script.timeline.work(EXCEL, 65, 2)
    return script.day(), len(script.timeline.entries)


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    day, end = night()
    with tempfile.TemporaryDirectory(prefix="tv-midnight-return-") as folder:
        with started_programs.ended_with(folder):
            run = Run(build, day, folder)
            try:
                run.program(build.scenario, "init", run.write_piece(0, 1), "--clock-file", run.clock, zone="UTC")
                run.start_tracker()
                run.play(0, end)
                run.quit_tracker()
                items = run.enter_work_log()
            finally:
                run.end()
    words = [(item_time(i.split(" | ")[1]), item_time(i.split(" | ")[2])) for i in items
             if i.startswith(WORD.subject) and i.split(" | ")[2].startswith(LATER_DAY)]
    until = item_time(f"{LATER_DAY} 00:10")
    booked = sum((min(e, until) - max(s, item_time(f"{LATER_DAY} 00:00"))).total_seconds() for s, e in words)
    if booked != 600 or not any(e == until for _, e in words):
        print("Word's ten minutes of the later day are not booked once by the import after the tracker ended:")
        print("\n".join(f"  {i}" for i in items))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
