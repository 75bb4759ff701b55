#!/usr/bin/env python3
"""Mails read on both sides of a clock set back, then the tracker started
again, whose granularizer writes the day's granules anew from the whole slot
file and Mailsnap's record: each mail's item must still name its sender.

One short day is played through tlwatch, with the mails read through
outlook-host and Mailsnap: a mail read, the clock set back, two more mails
picked at times of day before and during the first one's reading, and the
tracker restarted after them. The work log entered once at the end must
equal the one of the same day recorded without the restart, and the items
written from the day's activities.

  mail_setback_test.py BUILD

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

WORD, _, _, NOTEPAD, FIREFOX = day_plan.ACTIVITIES
GRANULE = 120  # seconds: a short day


def mail(subject):
    return day_plan.Activity(day_plan.INBOX.handle, day_plan.INBOX.window,
                             f'Microsoft Outlook (reading), "{subject}" (Inbox Folder) - ann@example.com',
                             (f'window 0x2007 text="{subject}"',), (subject, 2))


def the_day(restart):
    """Word, a mail, the clock set back two granules, a mail picked before
    the first one's time of day, another picked at that time, Notepad and
    Firefox, a granule each; with `restart`, the tracker restarted as
    Notepad comes to the front. Firefox fills the day's last granule, which
    the import leaves while a tracker may still write it: its items are
    not compared."""
    script = day_plan.ScriptedDay(day_plan.utc(day_plan.MONDAY, 9, 30), GRANULE)
    for activity, granules in ((WORD, 1), (mail("Budget review 1"), 1), (None, 2), (mail("Quarter plan 2"), 1),
                               (mail("Team lunch on Friday 3"), 1), (NOTEPAD, 1), (FIREFOX, 1)):
        if activity is None:
            script.set_back(granules)
            continue
        if activity.mail:
            # Picked in the Inbox a second after it shows.
            script.event("mail", *activity.mail, later=1)
        elif activity is NOTEPAD and restart:
            script.event("restart")
        script.work(activity, granules, counted=activity is not FIREFOX)
    return script.day()


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[-2])
        return 2
    build = Build(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="tv-mail-setback-")
    with started_programs.ended_with(folder):
        # Played as the day's own events alone: no import before the end.
        restarted, _ = play_day(build, the_day(restart=True), os.path.join(folder, "restarted"), False)
        recorded, _ = play_day(build, the_day(restart=False), os.path.join(folder, "recorded"), False)
    problems = differences("the day recorded without the restart", restarted, recorded)
    compared = [" | ".join(i.split(" | ")[:3]) for i in restarted if not i.startswith(FIREFOX.subject)]
    problems += differences("the items written from the day", compared, the_day(restart=False).expected)
    if problems:
        print("\n".join(["work log:"] + [f"  {i}" for i in restarted] + problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
