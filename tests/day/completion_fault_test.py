#!/usr/bin/env python3
"""A tracker ended in the day's last granule, which it keeps back; the next
one started after midnight, where its completion of the day before fails
once (a write or the draft's rename refused, as on a nearly full disk);
the work log entered a few minutes later, which takes the day before as
finished once today's granule file was written after it; then the day
played to its end and the morning after. The work log must equal the one
of the same night played without the failure: the day before's last
granule is not lost.

  completion_fault_test.py BUILD

The exit status is 0 when the night held, 1 when it did not.
"""
import os
import random
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_plan  # noqa: E402
from day_run import Build, Run  # noqa: E402
from day_test import differences  # noqa: E402
import started_programs  # noqa: E402

WORD, _, EXCEL, _, _ = day_plan.ACTIVITIES
GRANULE = 120  # seconds: a short day
MIDNIGHT = day_plan.utc(day_plan.TUESDAY, 0)
RULES = ("fail File Rename from=1 times=1", "fail File Write from=1 times=1")


def the_night():
    """Word for four granules up to midnight, then Excel for five."""
    day = day_plan.Day(seed=0)
    day.granule = GRANULE
    timeline = day_plan.Timeline(MIDNIGHT - 4 * GRANULE - 1, random.Random(0))
    timeline.add(day_plan.desktop_setup())
    timeline.work(WORD, 4 * GRANULE, 2)
    timeline.work(EXCEL, 5 * GRANULE, 2)
    timeline.add(["idle"])
    day.entries = timeline.entries
    return day


class FaultyStart(Run):
    """A run whose tracker, while `rule` is set, carries that rule."""
    rule = None

    def new_tracker(self):
        env = self.environment()
        if self.rule:
            env["TALLYVANE_WRITE_FAULTS"] = self.rule
        return self.tracker_process(env)


def play(build, day, folder, rule):
    """The night's final work log, the tracker started after midnight with
    `rule` (None: clean)."""
    at = {moment: next(n for n, (second, _) in enumerate(day.entries) if second >= moment)
          for moment in (MIDNIGHT - 60, MIDNIGHT + 60, MIDNIGHT + 300)}
    run = FaultyStart(build, day, folder)
    try:
        run.program(build.scenario, "init", run.write_piece(0, 1), "--clock-file", run.clock, zone="UTC")
        run.start_tracker()
        run.play(0, at[MIDNIGHT - 60])
        run.quit_tracker()
        run.play(at[MIDNIGHT - 60], at[MIDNIGHT + 60])
        run.rule = rule
        run.start_tracker()
        run.rule = None
        run.play(at[MIDNIGHT + 60], at[MIDNIGHT + 300])
        run.enter_work_log()
        run.play(at[MIDNIGHT + 300], len(day.entries))
        run.quit_tracker()
        run.next_morning()
        return run.enter_work_log()
    finally:
        run.end()


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build, day = Build(sys.argv[1]), the_night()
    folder = tempfile.mkdtemp(prefix="tv-completion-fault-")
    problems = []
    with started_programs.ended_with(folder):
        clean = play(build, day, os.path.join(folder, "clean"), None)
        for n, rule in enumerate(RULES):
            log = play(build, day, os.path.join(folder, f"rule-{n}"), rule)
            found = differences("the night played clean", log, clean)
            if found:
                problems += [f"{rule}, work log:"] + [f"  {i}" for i in log] + found
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
