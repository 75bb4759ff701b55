"""A generated working day: what the user does on the simulated desktop, what
happens to the tracker, and when the work log is entered.

plan(seed, kinds) gives a Day, the same for the same seed and kinds:

- the desktop's timeline, one entry a clock second in play order (a clock
  set back is an entry of its own, after which the times start again
  lower), written out as scenario files cut at the day's stops;
- the stops: moments at which the play pauses for an event. Events of the
  day itself change what is recorded and happen in every run of the day
  (the tracker restarted or killed, a setting changed, a mail read); imports
  do not, and happen only in the perturbed run;
- for a simple day (activities on granule bounds, nothing but imports,
  mails and a clock set back by whole granules) the work-log items the day
  must give, written from the activities alone.

Kinds (what a day may hold beyond activities and its last import):
  import    the work log entered at random moments
  cut       an import that reads the granule file while its last granule is
            half written
  hostkill  an import whose program ends at once in the middle
  restart   the tracker ended ("tlwatch -q") and started again
  relaunch  a new tracker started while the old one runs, as the settings
            dialog starts one: the old one is asked to close
  kill      the tracker killed and started again
  slots     "Slots Per Granule" changed (the tracker restarted)
  period    the tracking period ("Granule Size") changed (likewise)
  setback   the clock set back
  dst       a day on which summer time starts or ends during the work
  detail    short switches inside a granule and idle stretches
  mail      mails read in Outlook's reading pane, recorded by Mailsnap (one
            now and then to some thousand recipients)
  midnight  a day whose work goes on past midnight
"""
import calendar
import random
import time

KINDS = ("import", "cut", "hostkill", "restart", "relaunch", "kill", "slots", "period", "setback", "dst", "detail",
         "mail", "midnight")
# Events of the day itself: in the reference run as in the perturbed one.
DAY_EVENTS = ("restart", "relaunch", "kill", "slots", "period", "mail", "quit", "start")
IMPORTS = ("import", "cut", "hostkill")

# Summer time from 10:00 on the last Sunday of March to 11:00 on the last
# Sunday of October, so that both changes fall in working hours.
SUMMER_ZONE = "XST-1XDT,M3.5.0/10,M10.5.0/11"
MONDAY = (2024, 3, 11)
TUESDAY = (2024, 3, 12)
SPRING_SUNDAY = (2024, 3, 31)   # 10:00 local becomes 11:00
AUTUMN_SUNDAY = (2024, 10, 27)  # 11:00 local (summer) becomes 10:00 again

WORD = r"C:\\Program Files\\Microsoft Office\\OFFICE11\\WINWORD.EXE"
EXCEL = r"C:\\Program Files\\Microsoft Office\\OFFICE11\\EXCEL.EXE"
NOTEPAD = r"C:\\Windows\\notepad.exe"
FIREFOX = r"C:\\Program Files\\Mozilla Firefox\\firefox.exe"
OUTLOOK = r"C:\\Program Files\\Microsoft Office\\OFFICE11\\OUTLOOK.EXE"

# The programs on the desktop: pid, path, FileDescription.
PROGRAMS = ((1200, WORD, "Microsoft Office Word"), (1500, EXCEL, "Microsoft Office Excel"),
            (1600, NOTEPAD, "Notepad"), (1400, FIREFOX, "Firefox"), (1300, OUTLOOK, "Microsoft Office Outlook"))
# Outlook's main window down to its reading pane's subject field, the one
# window of the desktop with children.
INBOX_PANE = ("window 0x2002 class=rctrl_renwnd32 parent=0x2001 pid=1300 tid=1301",
              "window 0x2003 class=rctrl_renwnd32 parent=0x2002 pid=1300 tid=1301",
              "window 0x2004 class=AfxWndW parent=0x2003 pid=1300 tid=1301",
              "window 0x2005 class=#32770 parent=0x2004 pid=1300 tid=1301",
              "window 0x2006 class=Static title=Subject parent=0x2005 pid=1300 tid=1301",
              "window 0x2007 class=RichEdit20WPT text=\"\" parent=0x2005 pid=1300 tid=1301")
MAIL_SUBJECTS = ("Budget review", "Team lunch on Friday", "Server maintenance window", "Quarter plan")


class Activity:
    """A window the user works in: the steps that bring it to the front, the
    subject of its work-log item, and the mail it shows: (subject,
    recipients), which the user selects in the Inbox."""

    def __init__(self, handle, window, subject, before=(), mail=None):
        self.handle, self.window, self.subject, self.before, self.mail = handle, window, subject, before, mail


ACTIVITIES = (
    Activity(0x1001, "class=OpusApp title=\"Alpha.doc - Microsoft Word\" pid=1200 tid=1201",
             'Microsoft Word, "Alpha.doc"'),
    Activity(0x1002, "class=OpusApp title=\"Budget memo.doc - Microsoft Word\" pid=1200 tid=1201",
             'Microsoft Word, "Budget memo.doc"'),
    Activity(0x4001, "class=XLMAIN title=\"Microsoft Excel - Beta.xls\" pid=1500 tid=1501",
             'Microsoft Excel, "Beta.xls"'),
    Activity(0x5001, "class=Notepad title=\"todo.txt - Notepad\" pid=1600 tid=1601",
             'Notepad, "todo.txt"'),
    Activity(0x3001, "class=MozillaUIWindowClass title=\"Project wiki - Mozilla Firefox\" pid=1400 tid=1401",
             'Mozilla Firefox, "Project wiki" (https://wiki.example.com/apollo/Plan)',
             ('dde firefox WWW_GetWindowInfo 0xFFFFFFFF '
              '"\\"https://wiki.example.com/apollo/Plan\\",\\"Project wiki\\",\\"\\""',)),
)
INBOX = Activity(0x2001, "class=rctrl_renwnd32 title=\"Inbox - Microsoft Outlook\" pid=1300 tid=1301",
                None)
INPUTS = ("type 1", "move 2", "click 1")


class Stop:
    """A pause of the play at `index` (the entry played next) for `events`."""

    def __init__(self, index, events):
        self.index, self.events = index, events


class Day:
    def __init__(self, seed):
        self.seed = seed
        self.zone = "UTC"
        self.entries = []        # (epoch second, [step, ...]) in play order
        self.stops = []          # Stop, by index
        self.expected = None     # sorted "subject | start | end" lines, for a simple day
        self.granule = 300       # "Granule Size" at the start, seconds
        self.slots = 1           # "Slots Per Granule" at the start
        self.notes = []          # what the day holds, for the report
        self.mails = {}          # entry index: (subject, recipients) of a mail read then
        self.fronts = []         # per entry: (activity in front, input that second), None off work


def stamp(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)


def date_of(seconds):
    year, month, day = time.gmtime(seconds)[:3]
    return "%04d-%02d-%02d" % (year, month, day)


def utc(date, hour, minute=0, second=0):
    return calendar.timegm((date[0], date[1], date[2], hour, minute, second))


def scenario_text(day, first, last):
    """The entries [first, last) as a scenario, in UTC, opening with an
    idle step at the clock's reading so that the play goes on from there,
    and closing with one at the next entry's second (where the next file
    opens)."""
    lines, current = [], None

    def line(seconds, step):
        nonlocal current
        if date_of(seconds) != current:
            current = date_of(seconds)
            lines.append("day " + current)
        lines.append(stamp(seconds) + " " + step)

    line(day.entries[first][0], "idle")
    for seconds, steps in day.entries[first:last]:
        for step in steps:
            line(seconds, step)
            if step.startswith("clock "):
                current = None  # later lines are read in the new time
    if last < len(day.entries):
        line(day.entries[last][0], "idle")
    return "\n".join(lines) + "\n"


def desktop_setup():
    steps = []
    for pid, path, description in PROGRAMS:
        steps += [f'process {pid} path="{path}"', f'version "{path}" translations=0409:04B0',
                  f'version "{path}" table=040904B0 FileDescription="{description}"']
    for activity in ACTIVITIES + (INBOX,):
        steps.append(f"window 0x{activity.handle:x} {activity.window} rect=0,0,1024,768")
    return steps + list(INBOX_PANE)


class Timeline:
    """Builds the entries second by second."""

    def __init__(self, start, rng):
        self.now, self.rng, self.entries = start, rng, []
        self.front = None
        self.fronts = []  # what the user does at each entry, for the checks against the day

    def add(self, steps, doing=None):
        self.entries.append((self.now, list(steps)))
        self.fronts.append(doing)
        self.now += 1

    def work(self, activity, seconds, gap, quiet=0):
        """`seconds` in `activity`, input every `gap` seconds; the last
        `quiet` seconds without input (idle, the window still in front)."""
        for i in range(seconds):
            steps = []
            if i == 0 and self.front is not activity:
                steps += list(activity.before) + [f"foreground 0x{activity.handle:x}"]
                self.front = activity
            typed = i < seconds - quiet and i % gap == 0
            if typed:
                steps.append(self.rng.choice(INPUTS))
            self.add(steps, (activity, typed))

    def set_back(self, seconds):
        """The clock set back: the entry at this second sets it, and the day
        goes on from the earlier reading."""
        self.entries.append((self.now, [f"clock {date_of(self.now - seconds)} {stamp(self.now - seconds)}"]))
        self.fronts.append(None)
        self.now -= seconds


def activities_plan(rng, granule, granules, detailed, mails):
    """(activity, seconds, gap, quiet) stretches filling `granules` granules:
    a simple day changes activity on granule bounds only. With `mails`, some
    are a mail read in the Inbox."""
    stretches, left, last = [], granules * granule, None
    while left > 0:
        choices = [a for a in ACTIVITIES if a is not last]
        activity = rng.choice(choices)
        if mails and rng.random() < 0.3:
            activity = mail_activity(rng, len(stretches))
        if detailed and rng.random() < 0.5:
            seconds = min(left, rng.randint(20, granule * 2))
            quiet = rng.choice((0, 0, seconds // 2))
        else:
            seconds = min(left, granule * rng.randint(1, 3))
            quiet = 0
        stretches.append((activity, seconds, rng.randint(1, 4), quiet))
        left -= seconds
        last = activity
    return stretches


def mail_activity(rng, number):
    """The Inbox showing a mail in its reading pane; the mail comes with it
    (to some thousand recipients now and then: a record line beyond 64 KiB)."""
    subject = f"{rng.choice(MAIL_SUBJECTS)} {number}"
    recipients = rng.choice((1, 2, 3, 1500))
    return Activity(INBOX.handle, INBOX.window,
                    f'Microsoft Outlook (reading), "{subject}" (Inbox Folder) - ann@example.com',
                    (f'window 0x2007 text="{subject}"',), (subject, recipients))


class ScriptedDay:
    """A day written by hand, stretch by stretch of whole granules, from
    `start` (UTC), with its events; its items are written from the
    stretches counted."""

    def __init__(self, start, granule):
        self.granule = granule
        self.timeline = Timeline(start - 1, random.Random(0))
        self.timeline.add(desktop_setup())
        self.worked, self.stops = [], {}

    def event(self, *event, later=0):
        """An event before the next stretch, or `later` seconds into it."""
        self.stops.setdefault(len(self.timeline.entries) + later, []).append(event)

    def work(self, activity, granules, counted=True):
        if counted:
            self.worked.append((activity, self.timeline.now, granules * self.granule))
        self.timeline.work(activity, granules * self.granule, 2)

    def set_back(self, granules):
        self.timeline.set_back(granules * self.granule)

    def day(self):
        day = Day(seed=0)
        day.granule = self.granule
        day.entries = self.timeline.entries + [(self.timeline.now, ["idle"])]
        day.fronts = self.timeline.fronts + [None]
        day.stops = [Stop(i, self.stops[i]) for i in sorted(self.stops)]
        day.expected = expected_items(self.worked)
        return day


def expected_items(worked):
    """The items of a simple day from its (activity, start, seconds)
    stretches: one for each run of one activity, from its first second to
    its last, within its day (a day's granules are items of their own);
    after the clock was set back, the stretches overlap the ones before."""
    items = []
    for activity, start, seconds in worked:
        end = start + seconds
        while start < end:
            piece_end = min(end, start - start % 86400 + 86400)
            if items and items[-1][0] is activity and items[-1][2] == start and start % 86400:
                items[-1][2] = piece_end
            else:
                items.append([activity, start, piece_end])
            start = piece_end
    return sorted(f"{a.subject} | {local_minute(s)} | {local_minute(e)}" for a, s, e in items)


def morning_after(day):
    """06:00 UTC of the day after the latest day the clock reached: the
    moment of the day's final import."""
    latest = max(date_of(seconds) for seconds, _ in day.entries)
    year, month, date = map(int, latest.split("-"))
    return utc((year, month, date), 6) + 86400


def local_minute(seconds):
    t = time.gmtime(seconds)
    return "%04d-%02d-%02d %02d:%02d" % t[:5]


def simple_stretches(kinds):
    """Whether a day of these kinds is simple enough to write its items down:
    activities on granule bounds, and no event that changes the recording
    in ways the items do not show."""
    return not any(k in kinds for k in ("detail", "kill", "restart", "relaunch", "slots", "period"))


def plan(seed, kinds, minutes=40):
    """The day of `seed` with events of `kinds` only."""
    rng = random.Random(seed)
    day = Day(seed)
    granule = day.granule = rng.choice((300, 300, 120, 360)) if "period" in kinds else 300
    day.slots = rng.choice((1, 2, 3)) if "slots" in kinds else 1
    start = utc(MONDAY, 9, 30)
    midnight = None
    if "dst" in kinds and rng.random() < 0.7:
        # The change at 09:00 UTC in the middle of the work: from 10:00 to
        # 11:00 local in spring, from 11:00 back to 10:00 in autumn.
        day.zone = SUMMER_ZONE
        spring = rng.random() < 0.5
        change = utc(SPRING_SUNDAY if spring else AUTUMN_SUNDAY, 9)
        start = change - minutes * 30 // granule * granule
        day.notes.append("summer time starts" if spring else "summer time ends")
    elif "midnight" in kinds and rng.random() < 0.7:
        # Midnight in the middle of the work.
        midnight = utc(TUESDAY, 0)
        start = midnight - minutes * 30 // granule * granule
        day.notes.append("past midnight")
    # The desktop is set up the second before the work starts on a granule
    # bound.
    timeline = Timeline(start - 1, rng)
    timeline.add(desktop_setup())
    granules = max(1, minutes * 60 // granule)
    stretches = activities_plan(rng, granule, granules, "detail" in kinds, "mail" in kinds)
    setback_at = rng.randrange(1, len(stretches)) if "setback" in kinds and len(stretches) > 1 else None
    worked = []
    for i, (activity, seconds, gap, quiet) in enumerate(stretches):
        if i == setback_at:
            # Back by whole granules on a simple day, which keeps the
            # stretches on granule bounds; at most to the day's start.
            # Seconds (a time service's correction), a minute, more than a
            # granule, or whole granules.
            back = min(timeline.now - start, rng.choice((rng.randint(2, 30), 60, granule + rng.randint(1, granule - 1),
                                                         granule, 2 * granule)))
            if midnight is not None and timeline.now > midnight and rng.random() < 0.5:
                # Back across midnight to the day's start: the day before
                # may then end the work, the next morning two days on.
                back = timeline.now - start
            timeline.set_back(back)
            day.notes.append(f"clock set back {back} s")
        if activity.mail:
            # Selected in the Inbox a second after it shows.
            day.mails[len(timeline.entries) + 1] = activity.mail
        worked.append((activity, timeline.now, seconds))
        timeline.work(activity, seconds, gap, quiet)
    timeline.add(["idle"])
    day.entries, day.fronts = timeline.entries, timeline.fronts
    # A mail's record is kept with the day it was read on: read on past
    # midnight, the next day's item has no sender, which the items written
    # from the activities do not show.
    mail_past_midnight = any(a.mail and date_of(s) != date_of(s + n - 1) for a, s, n in worked)
    whole_granules = all(not s.startswith("clock set back") or int(s.split()[3]) % granule == 0 for s in day.notes)
    if simple_stretches(kinds) and day.zone == "UTC" and not mail_past_midnight and whole_granules:
        day.expected = expected_items(worked)
    day.stops = stops_plan(rng, day, kinds)
    return day


def stops_plan(rng, day, kinds):
    """The moments the play pauses and what happens there. A setting is
    changed at any moment, through the registry or the settings dialog (the
    tracking period, which the dialog offers)."""
    stops = {}
    n = len(day.entries)
    plain = [i for i in range(2, n - 1) if not any(s.startswith("clock ") for s in day.entries[i - 1][1])]
    period = rng.choice((120, 300, 360, 600))
    for i, mail in day.mails.items():
        stops.setdefault(i, []).append(("mail",) + mail)
    for kind in kinds:
        if kind in IMPORTS:
            for i in rng.sample(plain, min(len(plain), rng.randint(2, 6))):
                stops.setdefault(i, []).append((kind,) if kind != "hostkill" else (kind, rng.randint(1, 8)))
        elif kind in ("restart", "relaunch", "kill"):
            for i in rng.sample(plain, min(len(plain), rng.randint(1, 3))):
                stops.setdefault(i, []).append((kind,))
        elif kind in ("slots", "period") and plain:
            value = rng.choice((1, 2, 3)) if kind == "slots" else period
            way = rng.choice(("registry", "dialog")) if kind == "period" else "registry"
            stops.setdefault(rng.choice(plain), []).append((kind, value, way))
    return [Stop(i, stops[i]) for i in sorted(stops)]
