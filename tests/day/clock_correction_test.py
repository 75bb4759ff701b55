#!/usr/bin/env python3
"""A clock corrected by seconds or a minute while tlwatch records, the work
log entered through outlook-host with the add-in from its registration:
each elapsed minute is booked once, judged against what the user did.

- Notepad from 09:00, the clock set back half a minute at 09:12, Notepad
  on to 09:20 of the clock: one Notepad item, 09:00 to 09:20 (not a second
  one over 09:10 to 09:20), with the work log entered just after the
  correction and at 09:16.
- Word from 10:55 on the day summer time ends at 11:00, the clock going
  on at 10:00; at 10:00:10 the clock set back half a minute, to 10:59:40 of
  summer time, Notepad to 10:10: one Word item, 10:55 to 11:00 (summer
  time), and one Notepad item, 10:00 to 10:10, with the work log entered
  during the half minute lived again and just after summer time ended
  again (not Word 10:00 to 10:05 and Notepad 10:55 to 11:00 as well).
- Excel from 13:00 to 13:40, the clock set back to 13:34, Firefox to 13:48;
  then the work log entered, "Granule Size" changed and the tracker started
  again, through the registry or the settings dialog; Word to 14:12. The
  set-back is more than a granule at one size and folded into a granule at
  the other: from two minutes to six and from ten to two, Excel, Firefox
  and Word each get the very minutes they were used, once (an activity's
  items meeting end to start are one span: an import that took part of a
  granule of the old size leaves the rest of it to an item of its own), and
  from five minutes to six (whose granules meet only every half hour) Excel
  and Word do, Firefox to within the five-minute granule it began in.

Each day is played with and without its imports during the day; the work
log entered the morning after must hold the same activity in no two
overlapping items, no more than the time elapsed and a granule, and each
activity's minutes to within a granule, or exactly where the day says so.

  clock_correction_test.py BUILD

The exit status is 0 when the days held, 1 when they did not.
"""
import concurrent.futures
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


def item(activity, start, end, date="2024-03-11"):
    return f"{activity.subject} | {date} {start} | {date} {end}"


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
    return script.day(), {NOTEPAD: 20.5}, [item(NOTEPAD, "09:00", "09:20")], {}


def corrected_across_the_end_of_summer_time():
    """Word 10:55-11:00 of summer time and on to 10:00:10, the clock back
    to 10:59:40 of summer time, Notepad to 10:10, then Firefox's granule.
    Elapsed: five minutes and ten seconds, and ten minutes."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.AUTUMN_SUNDAY, 8, 55), 300)
    line = script.timeline
    line.work(WORD, 310, 2)
    line.set_back(30)
    script.event("import", later=10)
    script.event("import", later=35)
    line.work(NOTEPAD, 600, 2)
    line.work(FIREFOX, 300, 2)
    day = script.day()
    day.zone = day_plan.SUMMER_ZONE
    return (day, {WORD: 310 / 60, NOTEPAD: 10},
            [item(WORD, "10:55", "11:00", "2024-10-27"), item(NOTEPAD, "10:00", "10:10", "2024-10-27")], {})


def set_back_then_granule_size_changed(first, then, way):
    """Granules of `first` seconds: Excel 13:00-13:40, the clock back to
    13:34, Firefox to 13:48 (the work log entered a minute into it), the
    granule size made `then` seconds through `way` ("registry" or "dialog"),
    Word to 14:12, then Notepad's granule, left out. Elapsed: 40, 14 and 24
    minutes. Where the browser's minutes come from two-minute granules,
    whose bounds meet every time the user switched at, the items are those
    minutes; else the browser's item begins on the bound of the five-minute
    granule it was begun in after the clock went back."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 13), first)
    line = script.timeline
    line.work(EXCEL, 40 * 60, 2)
    line.set_back(6 * 60)
    script.event("import", later=65)
    line.work(FIREFOX, 14 * 60, 2)
    script.event("period", then, way)
    line.work(WORD, 24 * 60, 2)
    line.work(NOTEPAD, then, 2)
    worked = {EXCEL: 40, FIREFOX: 14, WORD: 24}
    if 120 in (first, then):
        expected = Spans([item(EXCEL, "13:00", "13:40"), item(FIREFOX, "13:34", "13:48"), item(WORD, "13:48", "14:12")])
        return script.day(), worked, expected, {}
    return script.day(), worked, None, {EXCEL: 0, FIREFOX: first, WORD: 0}


class Spans(list):
    """Items the user worked, held as spans: an activity's items that meet
    end to start count as one. A day's other expected items are its items,
    one for one."""


def spans_worked(items):
    """The items as "subject | start | end" lines, an activity's items that
    meet end to start joined into one."""
    spans = []
    for subject, start, end in sorted(tuple(i.split(" | ")[:3]) for i in items):
        if spans and spans[-1][0] == subject and spans[-1][2] == start:
            spans[-1][2] = end
        else:
            spans.append([subject, start, end])
    return sorted(" | ".join(span) for span in spans)


def judged(items, worked, granule, slack=None):
    """What the work log may never do, whatever the granules: book the same
    activity twice for a minute, more than the time elapsed and a granule,
    or an activity's minutes off by more than a granule (by more than its
    `slack`, in seconds, where the day gives one)."""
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
        if abs(booked[activity.subject] - minutes) > (slack or {}).get(activity, granule) / 60:
            problems.append(f"  {activity.subject}: {booked[activity.subject]:g} minutes booked for {minutes:g}")
    return problems


DAYS = {"the clock corrected by half a minute": corrected_by_half_a_minute,
        "the clock corrected by half a minute across the end of summer time": corrected_across_the_end_of_summer_time}
for _first, _then in ((120, 360), (600, 120), (300, 360)):
    for _way in ("registry", "dialog"):
        DAYS[f"the clock set back, then the granule size changed from {_first // 60} to {_then // 60} minutes"
             f" through the {_way}"] = lambda f=_first, t=_then, w=_way: set_back_then_granule_size_changed(f, t, w)


def played_and_judged(build, folder, make):
    """Plays a day with its imports and without; what went wrong."""
    day, worked, expected, slack = make()
    granule = max([day.granule] + [e[1] for stop in day.stops for e in stop.events if e[0] == "period"])
    entered, _ = play_day(build, day, os.path.join(folder, "entered"), True)
    once, _ = play_day(build, day, os.path.join(folder, "once"), False)
    found = differences("the day entered once", entered, once)
    for log in (entered, once):
        # The day's last activity fills a granule the import leaves.
        counted = [" | ".join(i.split(" | ")[:3]) for i in log]
        counted = [i for i in counted if not i.startswith(day_plan_last_subject(day))]
        found += judged(counted, worked, granule, slack)
        if isinstance(expected, Spans):
            found += differences("the spans the user worked", spans_worked(counted), expected)
        elif expected is not None:
            found += differences("the items the user worked", counted, expected)
    return ["  work log:"] + [f"    {i}" for i in entered] + found if found else []


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    report = []
    with started_programs.ended_with(tempfile.mkdtemp(prefix="tv-clock-correction-")) as folder:
        # Three days at a time, each in its own roots.
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            found = {name: pool.submit(played_and_judged, build, os.path.join(folder, str(n)), make)
                     for n, (name, make) in enumerate(DAYS.items())}
            for name, result in found.items():
                report += [f"{name}:"] + result.result() if result.result() else []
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
