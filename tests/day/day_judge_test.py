#!/usr/bin/env python3
"""The day test's judge on days written by hand with the work logs they may
and may not give: an activity worked again after the clock was set back by
more than a granule is real time of its own, on the same day, across
midnight and at another granule length; an activity in two overlapping
items within one pass of the clock, or after a set-back folded into the
granule in progress, is a minute booked twice; and a clock set back by
seconds across a granule's start, whose granule left is booked again for
another activity, books minutes twice. A granule books its span once for
each primary it has, more than one only where several applications share
it; two items overlap only where one going back of the clock passed
again, so that a set-back elsewhere lets none pass over a granule booked
twice, and time folded anew at a new granule length is booked once. The
granule files name the application of every line, but the mark of a
granule written again after the clock went back into it.

  day_judge_test.py

The exit status is 0 when every case was judged as it says, 1 otherwise.
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import day_judge  # noqa: E402
import day_plan  # noqa: E402

WORD, _, EXCEL, NOTEPAD, FIREFOX = day_plan.ACTIVITIES
GRANULE = 300


def item(activity, start, end):
    """A dumped item from "yyyy-mm-dd hh:mm" times, or "hh:mm" on Monday,
    booking the minutes between them (a day in UTC)."""
    start, end = (t if " " in t else f"2024-03-11 {t}" for t in (start, end))
    dumped = f"{activity.subject} | {start} | {end}"
    first, last = day_judge.item_span(dumped)
    return f"{dumped} | {(last - first) // 60}"


def worked_again_after_a_set_back():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.work(WORD, 2)
    script.set_back(2)
    script.work(WORD, 2)
    return script.day(), [item(WORD, "09:00", "09:10"), item(WORD, "09:00", "09:10")]


def split_within_its_pass():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.work(WORD, 2)
    script.set_back(2)
    script.work(FIREFOX, 2)
    return script.day(), [item(WORD, "09:00", "09:10"), item(FIREFOX, "09:00", "09:08"),
                          item(FIREFOX, "09:05", "09:10")]


def folded_set_back_over_a_bound():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.timeline.work(NOTEPAD, 330, 2)
    script.timeline.set_back(60)
    script.timeline.work(NOTEPAD, 270, 2)
    return script.day(), [item(NOTEPAD, "09:00", "09:10"), item(NOTEPAD, "09:05", "09:10")]


def worked_again_across_midnight():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 23, 50), GRANULE)
    script.work(WORD, 3)
    script.set_back(2)
    script.work(WORD, 2)
    return script.day(), [item(WORD, "23:50", "2024-03-12 00:00"), item(WORD, "2024-03-12 00:00", "2024-03-12 00:05"),
                          item(WORD, "23:55", "2024-03-12 00:00"), item(WORD, "2024-03-12 00:00", "2024-03-12 00:05")]


def worked_again_at_another_length():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.work(WORD, 2)
    script.set_back(2)
    script.event("period", 360, "registry")
    script.work(WORD, 2)
    return script.day(), [item(WORD, "09:00", "09:10"), item(WORD, "09:00", "09:12")]


# Each day, and whether its work log books one activity twice.
CASES = {
    "an activity worked again after the clock was set back by two granules": (worked_again_after_a_set_back, False),
    "an activity in two overlapping items within its pass": (split_within_its_pass, True),
    "a set-back of a minute over a granule's bound, folded into it": (folded_set_back_over_a_bound, True),
    "an activity worked again after the clock was set back across midnight": (worked_again_across_midnight, False),
    "an activity worked again in granules of another length": (worked_again_at_another_length, False),
}


def set_back_by_seconds_over_a_bound(back, then, items):
    """Word from 09:00 to half of `back` seconds past 09:05, the clock set
    back `back` seconds, across 09:05, `then` to 09:10 of the clock, and the
    work log `items`."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.timeline.work(WORD, GRANULE + back // 2, 2)
    script.timeline.set_back(back)
    script.timeline.work(then, GRANULE - back // 2 + back, 2)
    return script.day(), [item(*i) for i in items]


# Each day with its work log, and whether the judge must tell a problem:
# the granule the clock went back into by seconds is booked once.
ONCE_CASES = {
    "half a minute back over a bound, each granule once":
        (lambda: set_back_by_seconds_over_a_bound(30, NOTEPAD, [(WORD, "09:00", "09:05"), (NOTEPAD, "09:05", "09:10")]),
         False),
    "half a minute back over a bound, the granule left booked again":
        (lambda: set_back_by_seconds_over_a_bound(30, NOTEPAD, [(WORD, "09:00", "09:05"), (NOTEPAD, "09:00", "09:10")]),
         True),
    "ten seconds back over a bound, the granule left booked again":
        (lambda: set_back_by_seconds_over_a_bound(10, EXCEL, [(WORD, "09:00", "09:05"), (EXCEL, "09:00", "09:10")]),
         True),
    "half a minute back over a bound, twenty minutes booked for ten and a half":
        (lambda: set_back_by_seconds_over_a_bound(30, NOTEPAD, [(WORD, "09:00", "09:10"), (NOTEPAD, "09:00", "09:10")]),
         True),
}


def one_application_at_two_slots(items, apps=(WORD,)):
    """Ten minutes at two slots per granule, the applications `apps` taking
    turns of half a minute, and the work log `items`."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    for turn in range(20):
        script.timeline.work(apps[turn % len(apps)], 30, 2)
    day = script.day()
    day.slots = 2
    return day, [item(*i) for i in items]


def set_back_by_seconds_and_by_two_granules(items):
    """Word from 09:00 to 09:05:15, the clock set back half a minute,
    Notepad to 09:10, Excel to 09:20, the clock set back ten minutes,
    Firefox to 09:20 again, and the work log `items`."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.timeline.work(WORD, GRANULE + 15, 2)
    script.timeline.set_back(30)
    script.timeline.work(NOTEPAD, GRANULE + 15, 2)
    script.timeline.work(EXCEL, 2 * GRANULE, 2)
    script.timeline.set_back(2 * GRANULE)
    script.timeline.work(FIREFOX, 2 * GRANULE, 2)
    return script.day(), [item(*i) for i in items]


def set_back_then_longer_granules(items):
    """Word from 09:00 to 09:25, the clock set back ten minutes, Excel to
    09:30, "Granule Size" set to 10 minutes half a minute after 09:15, and
    the work log `items`: Word's 09:15 to 09:25 folded anew at 10 minutes,
    and lived once."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9), GRANULE)
    script.timeline.work(WORD, 5 * GRANULE, 2)
    script.timeline.set_back(2 * GRANULE)
    script.event("period", 600, "registry", later=30)
    script.timeline.work(EXCEL, 3 * GRANULE, 2)
    return script.day(), [item(*i) for i in items]


ONCE_BY_THEN = [(WORD, "09:00", "09:05"), (NOTEPAD, "09:05", "09:10"), (EXCEL, "09:10", "09:20"),
                (FIREFOX, "09:10", "09:20")]

# Each day with its work log, and whether the judge must tell a problem: a
# granule books its span once for each primary it has, more than one only
# where several applications share it; two items overlap only where one
# set-back passed again, and time folded anew at another length is booked
# once.
BOUND_CASES = {
    "one application at two slots per granule, booked once":
        (lambda: one_application_at_two_slots([(WORD, "09:00", "09:10")]), False),
    "two applications at two slots per granule, each booked over the day":
        (lambda: one_application_at_two_slots([(WORD, "09:00", "09:10"), (EXCEL, "09:00", "09:10")], (WORD, EXCEL)),
         False),
    "one application at two slots per granule, two others booked beside it":
        (lambda: one_application_at_two_slots([(WORD, "09:00", "09:10"), (EXCEL, "09:00", "09:05"),
                                               (NOTEPAD, "09:05", "09:10")]), True),
    "set back by seconds and by two granules, each granule once a pass":
        (lambda: set_back_by_seconds_and_by_two_granules(ONCE_BY_THEN), False),
    "set back by seconds and by two granules, the granule left by seconds booked again":
        (lambda: set_back_by_seconds_and_by_two_granules([(NOTEPAD, "09:00", "09:10")] + ONCE_BY_THEN[:1] +
                                                         ONCE_BY_THEN[2:]), True),
    "set back, then longer granules, each pass booked once":
        (lambda: set_back_then_longer_granules([(WORD, "09:00", "09:25"), (EXCEL, "09:15", "09:30")]), False),
    "set back, then longer granules, the time folded anew in two items more":
        (lambda: set_back_then_longer_granules([(WORD, "09:00", "09:25"), (EXCEL, "09:15", "09:30"),
                                                (NOTEPAD, "09:15", "09:20"), (FIREFOX, "09:15", "09:20")]), True),
}


def granule_file(*lines):
    return b"\n".join([b"<header></header>"] + list(lines) + [b""])


WORD_LINE = b"<slot><StartTime>85800</StartTime><EndTime>86100</EndTime><AppName>Microsoft Office Word</AppName></slot>"
MARK = b"<slot><StartTime>86100</StartTime><EndTime>86100</EndTime></slot>"
SAME_DAY_MARK = b"<slot><StartTime>85500</StartTime><EndTime>85500</EndTime></slot>"
UNNAMED = b"<slot><StartTime>86100</StartTime><EndTime>86400</EndTime><Duration>300</Duration></slot>"


def same_day_set_back():
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 23, 40), GRANULE)
    script.work(WORD, 3)
    script.set_back(2)
    script.work(WORD, 2)
    return script.day()


# Each day with the day before's granule file of the tracker and of the
# console granularize, and whether a problem must be told: every line names
# its application, but the mark of no length that leads a granule written
# again after the clock went back into it.
FILE_CASES = {
    "the mark of a set-back across midnight":
        (lambda: worked_again_across_midnight()[0], granule_file(WORD_LINE, MARK), granule_file(WORD_LINE, MARK),
         False),
    "the mark of a set-back within the day":
        (same_day_set_back, granule_file(WORD_LINE, SAME_DAY_MARK), granule_file(WORD_LINE, SAME_DAY_MARK), False),
    "a line of no length away from the granule the clock went back into":
        (same_day_set_back, granule_file(WORD_LINE, MARK), granule_file(WORD_LINE, MARK), True),
    "a line naming no application after a set-back across midnight":
        (lambda: worked_again_across_midnight()[0], granule_file(WORD_LINE, UNNAMED), granule_file(WORD_LINE, UNNAMED),
         True),
    "the tracker's file alone holding a line naming no application":
        (lambda: worked_again_across_midnight()[0], granule_file(WORD_LINE, UNNAMED), None, True),
}


def main():
    failed = []
    for name, (make, booked_twice) in CASES.items():
        day, items = make()
        told = [p for p in day_judge.judge(day, items) if p.startswith("  one activity in two overlapping items")]
        if bool(told) != booked_twice:
            failed.append(f"{name}: " + ("\n".join(told) if told else "no activity told booked twice"))
    for name, (make, booked_again) in {**ONCE_CASES, **BOUND_CASES}.items():
        day, items = make()
        told = day_judge.judge(day, items)
        if bool(told) != booked_again:
            failed.append(f"{name}: " + ("\n".join(told) if told else "no problem told"))
    for name, (make, tracker, console, told_wanted) in FILE_CASES.items():
        files = {"20240311": tracker}, {} if console is None else {"20240311": console}
        told = day_judge.granule_files(make(), *files)
        if bool(told) != told_wanted:
            failed.append(f"{name}: " + ("\n".join(told) if told else "no problem told"))
    print("\n".join(failed), end="\n" if failed else "")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
