#!/usr/bin/env python3
"""A clock corrected by seconds or a minute while tlwatch records, the work
log entered through outlook-host with the add-in from its registration:
each elapsed minute is booked once, judged against what the user did.

- Notepad from 09:00, the clock set back half a minute at 09:12, Notepad
  on to 09:20 of the clock: one Notepad item, 09:00 to 09:20 (not a second
  one over 09:10 to 09:20), with the work log entered just after the
  correction and at 09:16.
- Two-minute granules, Excel from 13:00 to 13:40, the clock set back to
  13:34, Firefox to 13:48; then the work log entered, "Granule Size" set to
  six minutes and the tracker started again, as the settings dialog does;
  Word to 14:12. The minutes Firefox was used after the clock went back are
  booked once, in one item.

Each day is played with and without its imports during the day; the work
log entered the morning after must hold the same activity in no two
overlapping items, no more than the time elapsed and a granule, and each
activity's minutes to within a granule (the first day: its one item).

  clock_correction_test.py BUILD

The exit status is 0 when the days held, 1 when they did not.
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_plan  # noqa: E402
from day_run import Build  # noqa: E402
from day_test import differences, item_time, play_day  # noqa: E402
import started_programs  # noqa: E402

WORD, _, EXCEL, NOTEPAD, FIREFOX = day_plan.ACTIVITIES


def item(activity, start, end):
    return f"{activity.subject} | 2024-03-11 {start} | 2024-03-11 {end}"


def corrected_by_half_a_minute():
    """Notepad 09:00-09:12, the clock back to 09:11:30, Notepad to 09:20,
    then Excel's granule, which the import leaves while a tracker may still
    write it. Elapsed: twenty and a half minutes."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), 300)
    line = script.timeline
    line.work(NOTEPAD, 720, 2)
    line.set_back(30)
    script.event("import", later=5)
    line.work(NOTEPAD, 240, 2)
    script.event("import")
    line.work(NOTEPAD, 270, 2)
    line.work(EXCEL, 300, 2)
    return script.day(), {NOTEPAD: 20.5}, [item(NOTEPAD, "09:00", "09:20")], 300


def set_back_then_granule_size_changed():
    """Two-minute granules: Excel 13:00-13:40, the clock back to 13:34,
    Firefox to 13:48, the granule size made six minutes, Word to 14:12,
    then Notepad's granule, left out. Elapsed: 40, 14 and 24 minutes."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 13), 120)
    line = script.timeline
    line.work(EXCEL, 40 * 60, 2)
    line.set_back(6 * 60)
    script.event("import", later=65)
    line.work(FIREFOX, 14 * 60, 2)
    script.event("period", 360, "registry")
    line.work(WORD, 24 * 60, 2)
    line.work(NOTEPAD, 360, 2)
    # The import's marks place the day written again in six-minute granules
    # to within a granule of the two-minute one: the items are judged, not
    # written down.
    return script.day(), {EXCEL: 40, FIREFOX: 14, WORD: 24}, None, 360


def judged(items, worked, granule):
    """What the work log may never do, whatever the granules: book the same
    activity twice for a minute, more than the time elapsed and a granule,
    or an activity's minutes off by more than a granule."""
    problems, spans = [], []
    for text in items:
        subject, start, end = text.split(" | ")[:3]
        spans.append((subject, item_time(start), item_time(end)))
    for i, (subject, start, end) in enumerate(spans):
        for other, o_start, o_end in spans[i + 1:]:
            if other == subject and start < o_end and o_start < end:
                problems.append(f"  {subject} in two overlapping items: {start:%H:%M}-{end:%H:%M}"
                                f" and {o_start:%H:%M}-{o_end:%H:%M}")
    booked = {a.subject: 0 for a in worked}
    for subject, start, end in spans:
        booked[subject] = booked.get(subject, 0) + (end - start).total_seconds() / 60
    if sum(booked.values()) > sum(worked.values()) + granule / 60:
        problems.append(f"  {sum(booked.values()):g} minutes booked for {sum(worked.values()):g} elapsed")
    for activity, minutes in worked.items():
        if abs(booked[activity.subject] - minutes) > granule / 60:
            problems.append(f"  {activity.subject}: {booked[activity.subject]:g} minutes booked for {minutes:g}")
    return problems


DAYS = {
    "the clock corrected by half a minute": corrected_by_half_a_minute,
    "the clock set back, then the granule size changed": set_back_then_granule_size_changed,
}


def played_and_judged(build, folder, make):
    """Plays a day with its imports and without; what went wrong."""
    day, worked, expected, granule = make()
    entered, _ = play_day(build, day, os.path.join(folder, "entered"), True)
    once, _ = play_day(build, day, os.path.join(folder, "once"), False)
    found = differences("the day entered once", entered, once)
    for log in (entered, once):
        # The day's last activity fills a granule the import leaves.
        counted = [" | ".join(i.split(" | ")[:3]) for i in log]
        counted = [i for i in counted if not i.startswith(day_plan_last_subject(day))]
        found += judged(counted, worked, granule)
        if expected is not None:
            found += differences("the items the user worked", counted, expected)
    return ["  work log:"] + [f"    {i}" for i in entered] + found if found else []


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    report = []
    with started_programs.ended_with(tempfile.mkdtemp(prefix="tv-clock-correction-")) as folder:
        for n, (name, make) in enumerate(DAYS.items()):
            found = played_and_judged(build, os.path.join(folder, str(n)), make)
            report += [f"{name}:"] + found if found else []
    print("\n".join(report), end="\n" if report else "")
    return 1 if report else 0


def day_plan_last_subject(day):
    """The subject of the activity brought to the front last."""
    for _, steps in reversed(day.entries):
        for step in steps:
            if step.startswith("foreground "):
                handle = int(step.split()[1], 16)
                return next(a.subject for a in day_plan.ACTIVITIES if a.handle == handle)
    return None


if __name__ == "__main__":
    sys.exit(main())
