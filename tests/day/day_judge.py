"""A work log judged against what the day's plan says the user did, not
against another run of the same programs.

What the user did comes from the plan alone (day_plan's entries and what is
in front at each of them); the granules it should give are folded here from
that, as the granularizer's fold and selection describe them: a second
counts where input came, a granule's seconds are ranked per application
(coarse) and per window (fine, weighted 2.2 against 1.8), the top "Slots Per
Granule" of the level that weighs more are its primaries, each booking the
whole granule. A granule whose ranking a few seconds could turn (a switch
is seen a second early or late) may go either way; the checks allow it.

The plan's seconds are read as the day's local times, through its zone, as
the programs record them and the items show them: summer time's repeated
hour is lived twice and booked twice in local time, the hour skipped in
spring does not exist (an item across it lasts an hour less than its local
times say).

A clock set back within the granule in progress folds its seconds into that
granule; set back by a granule or more, the granules it passes again are
real time of their own. Set back by less across a granule's start, the
seconds that fall in the granule already written may fold into it or into
the granule in progress, and turn its application: neither granule is
booked twice for them, so no two items overlap by them and the day's
booked total gains nothing. So for a clock set back by less than a granule across summer time's end:
the last seconds of summer time it lives again (local time going forward to
them) are a correction's, which the granule in progress at the set-back
takes up again after the end, not summer time ending twice.
"""
import calendar
import collections
import datetime
import re

import day_plan
import day_zone

TEENY_PERCENT = 1
LEVEL2_WEIGHT, LEVEL3_WEIGHT = 1.8, 2.2


def application(subject):
    """The application of an activity's subject: 'Microsoft Word, "Alpha.doc"',
    or 'Microsoft Word, including: "Alpha.doc"' where an item holds several
    of its windows."""
    return subject.split(", ")[0]


class Clock:
    """The day's local times: per entry, where local time went back (a clock
    set back, summer time's end) between two seconds the user lived, and
    the local times summer time's start skips and its end repeats. A set-back leaves the granule in progress at
    the clock's reading when it comes: at a granule's last second the
    granule has ended."""

    def __init__(self, day):
        zone = day_zone.Zone(day.zone)
        self.local = [zone.local(seconds) for seconds, _ in day.entries]
        # (index, reading, last, first): where local time went back, the
        # clock's reading then (a set-back's own, else the second after the
        # last one lived, which summer time's end reads in summer time),
        # the last second lived before and the first after.
        self.back = []
        # {index: seconds}: where the clock went back by so many seconds
        # while local time went forward (across summer time's end).
        self.back_across_end = {}
        moments = [seconds for seconds, _ in day.entries]
        self.skipped = zone.skipped(min(moments), max(moments))
        self.repeated = zone.repeated(min(moments), max(moments))
        previous, reading = None, None
        for index, doing in enumerate(day.fronts):
            if doing is None:
                if any(s.startswith("clock ") for s in day.entries[index][1]):
                    reading = self.local[index]
                continue
            if previous is not None and self.local[index] <= self.local[previous]:
                self.back.append((index, self.local[previous] + 1 if reading is None else reading,
                                  self.local[previous], self.local[index]))
            elif previous is not None and moments[index] <= moments[previous]:
                self.back_across_end[index] = moments[previous] + 1 - moments[index]
            previous, reading = index, None

    def lived(self, start, end):
        """The seconds of local times [start, end) that exist."""
        return end - start - sum(max(0, min(end, e) - max(start, s)) for s, e in self.skipped)


def settings_in_force(day, clock, at=None):
    """Per entry: (granule length, slots per granule, whether a change of
    length may have refolded it) while it is recorded, as the granule files
    stand once the day is played to entry `at` (to its end when None)."""
    changes = {}
    for stop in day.stops:
        for event in stop.events:
            if event[0] in ("period", "slots"):
                changes.setdefault(stop.index, []).append(event)
    granule, slots, out = day.granule, day.slots, []
    for index in range(len(day.entries)):
        for event in changes.get(index, ()):
            if event[0] == "period" and event[1] != granule and (at is None or index <= at):
                refold(day, clock, out, index, event[1])
            granule, slots = (event[1], slots) if event[0] == "period" else (granule, event[1])
        out.append((granule, slots, False))
    return out


def refold(day, clock, out, change, length):
    """A new granule length at entry `change`: the tracker started again
    folds the day's slots anew at that length from the granule in progress
    on, while the import made at the change took the granules that had
    ended. So the seconds of that granule lived since local time last went
    back are recorded in granules of the new length. Seconds of that day at
    later local times lived before it went back (a clock set back, summer
    time's end) may be folded anew or not: they are marked. Folded anew or
    not, they were lived once, and the work log books them once."""
    moment = clock.local[change]
    begun = moment - moment % out[change - 1][0]
    day_end = moment - moment % 86400 + 86400
    index = change - 1
    while index >= 0 and day.fronts[index] is not None and begun <= clock.local[index] == clock.local[index + 1] - 1:
        out[index] = (length, out[index][1], False)
        index -= 1
    for earlier in range(index + 1):
        if day.fronts[earlier] is not None and begun <= clock.local[earlier] < day_end:
            out[earlier] = out[earlier][:2] + (True,)


class Granule:
    """One recording of a granule: its seconds per application and per
    window, the slots per granule it may be written with, and the entry
    index of its last second. `earlier` holds the seconds of its span that
    were recorded at another length before a change of length: the tracker
    that folds the day anew may rank them with it, while the import, which
    took them at the old length, books it only from `booked_from` on. A
    granule passed again after the clock went back by less than its length
    is not `required`: its seconds may fold into the recording before."""

    def __init__(self, length, start):
        self.length, self.start = length, start
        self.booked_from = start
        self.apps, self.windows = collections.Counter(), collections.Counter()
        self.earlier = (collections.Counter(), collections.Counter())
        self.slot_counts = set()
        self.last = 0
        self.switches = 0
        self.required = True

    @property
    def end(self):
        return self.start + self.length

    @property
    def booked(self):
        return self.end - self.booked_from

    def primaries(self, apps, windows, slots):
        """The applications written for the granule (one per primary)."""
        teeny = self.length * TEENY_PERCENT / 100

        def top(counter):
            ranked = sorted((n for n in counter.items() if n[1] >= teeny), key=lambda n: -n[1])[:slots]
            return ranked, sum(n for _, n in ranked)

        coarse, coarse_total = top(apps)
        fine, fine_total = top(windows)
        if not coarse_total and not fine_total:
            return collections.Counter()
        if fine_total * LEVEL3_WEIGHT >= coarse_total * LEVEL2_WEIGHT:
            return collections.Counter(application(w) for w, _ in fine)
        return collections.Counter(a for a, _ in coarse)

    def bounds(self):
        """(sure, possible) primaries: what every ranking within a few
        seconds of the planned one writes, and what any of them may, with
        each slots per granule it may be written with (a granule in progress
        when "Slots Per Granule" changed), with or without its earlier
        seconds."""
        margin = 2 * self.switches + 2
        sure, possible = None, collections.Counter()
        countings = [(self.apps, self.windows)]
        if self.earlier[0] or self.earlier[1]:
            countings.append((self.apps + self.earlier[0], self.windows + self.earlier[1]))
        for slots in self.slot_counts:
            for counted_apps, counted_windows in countings:
                for key in [None] + list(counted_apps) + list(counted_windows):
                    for delta in ((0,) if key is None else (margin, -margin)):
                        apps, windows = collections.Counter(counted_apps), collections.Counter(counted_windows)
                        if key in apps:
                            apps[key] = max(0, apps[key] + delta)
                        elif key is not None:
                            windows[key] = max(0, windows[key] + delta)
                            apps[application(key)] = max(0, apps[application(key)] + delta)
                        chosen = self.primaries(apps, windows, slots)
                        sure = chosen if sure is None else sure & chosen
                        possible |= chosen
        return sure, possible


def granules(day, clock, at=None):
    """The granules the day's seconds fall into, in the order recorded, as
    they stand once the day is played to entry `at`. A granule still in
    progress when local time went back is not written yet: the seconds that
    come to it again fold into it."""
    settings = settings_in_force(day, clock, at)
    out, current, previous, unwritten = [], None, None, {}
    readings = {index: reading for index, reading, _, _ in clock.back}
    back_by = {index: reading - after for index, reading, _, after in clock.back}
    lived_again = False  # the last seconds of summer time, lived again for a correction
    for index, doing in enumerate(day.fronts):
        if doing is None:
            continue
        activity, typed = doing
        length, slots, refolded = settings[index]
        local = clock.local[index]
        if current is not None and index in readings:
            if current.start <= readings[index] < current.end:
                unwritten[(current.length, current.start)] = current
            current = None
            lived_again = False
        if current is not None and clock.back_across_end.get(index, length) < length:
            unwritten[(current.length, current.start)] = current
            current = None
            lived_again = True
        start = local - local % length
        if current is None or (current.length, current.start) != (length, start):
            current = unwritten.pop((length, start), None)
        if current is None:
            current = Granule(length, start)
            current.required = back_by.get(index, length) >= length and not lived_again
            out.append(current)
            if count_earlier(day, clock, index, current):
                current.booked_from = local
        if typed:
            current.apps[application(activity.subject)] += 1
            current.windows[activity.subject] += 1
        if previous is not None and previous is not activity:
            current.switches += 1
        previous = activity
        current.slot_counts.add(slots)
        current.required = current.required and not refolded
        current.last = index
    return out


def count_earlier(day, clock, index, granule):
    """Counts the seconds lived just before entry `index` that fall in
    `granule`'s span, and tells whether there were any: only where the
    length changed inside it."""
    apps, windows = granule.earlier
    for before in range(index - 1, -1, -1):
        doing = day.fronts[before]
        if doing is None or not granule.start <= clock.local[before] < clock.local[before + 1]:
            return before != index - 1
        if doing[1]:
            apps[application(doing[0].subject)] += 1
            windows[doing[0].subject] += 1
    return index > 0


def granules_left(day, clock):
    """(length, slots, reading, last, first) where local time went back by a
    granule or more out of the granule in progress into another; staying
    within it, or going back by less, its seconds fold."""
    settings = settings_in_force(day, clock)
    for index, reading, last, after in clock.back:
        length, slots, _ = settings[index]
        if reading - after >= length and after - after % length != reading - reading % length:
            yield length, slots, reading, last, after


def passed_again(day, clock):
    """(start, end, slots) of the granules local time going back passes
    again, from the one it lands in to the one it left."""
    return [(after - after % length, reading - reading % length + length, slots)
            for length, slots, reading, _, after in granules_left(day, clock)]


def setback_rounding(day, clock):
    """The seconds going back adds to the granules booked beyond those
    lived: the unlived rest of the granule it leaves and the unlived start
    of the granule passed again."""
    return sum(length - 1 - last % length + after % length for length, _, _, last, after in granules_left(day, clock))


def item_span(item):
    """(start, end) of a dumped item as the epoch seconds of its local times."""
    start, end = item.split(" | ")[1:3]
    return tuple(calendar.timegm(datetime.datetime.strptime(t, "%Y-%m-%d %H:%M").timetuple()) for t in (start, end))


def relived(day, clock):
    """(start, end) of the local times a clock set back by a granule or
    more passes again: real time of their own, lived twice. Set back by
    less, its seconds fold into the granule in progress or are one more
    recording allowed, never time booked twice."""
    settings = settings_in_force(day, clock)
    return [(after, reading) for index, reading, _, after in clock.back if reading - after >= settings[index][0]]


def lived_twice(clock, recorded, again, subject, start, end):
    """Whether the activity `subject` may have been recorded twice over
    every minute of local times [start, end): time lived twice (summer
    time's repeated hour, or `again`, what a clock set back by a granule or
    more passes again), in that activity both times."""
    if not any(s <= start and end <= e for s, e in clock.repeated + again):
        return False
    twice = [g for g in recorded if g.windows[subject] or g.earlier[1][subject]]
    bounds = sorted({start, end} | {t for g in twice for t in (g.booked_from, g.end) if start < t < end})
    return all(sum(1 for g in twice if g.booked_from <= a and b <= g.end) >= 2
               for a, b in zip(bounds, bounds[1:]) if clock.lived(a, b))


def over_covered(clock, recorded, again, spans):
    """The stretches of local time covered by more items than slots in force
    there: as many as the granules recorded over it (more than one where the
    time was lived again) allow together, and where the clock went back,
    those of one more recording: two items may overlap by as much as it
    went back, the granule it left written again."""
    bounds = sorted({t for _, s, e in spans for t in (s, e)} | {t for g in recorded for t in (g.booked_from, g.end)} |
                    {t for s, e, _ in again for t in (s, e)})
    problems = []
    for start, end in zip(bounds, bounds[1:]):
        if not clock.lived(start, end):
            continue
        covering = [item for item, s, e in spans if s <= start and end <= e]
        allowed = sum(max(g.slot_counts) for g in recorded if g.booked_from <= start and end <= g.end) + \
            sum(slots for s, e, slots in again if s <= start and end <= e)
        if len(covering) > allowed:
            problems.append(f"  {day_plan.stamp(start)}-{day_plan.stamp(end)} is in {len(covering)} items, "
                            f"{allowed} slots in force: {' / '.join(covering)}")
    return problems


def judge(day, items):
    """The problems of the final work log against the day."""
    clock = Clock(day)
    recorded = granules(day, clock)
    if not recorded:
        return []
    longest = max(g.length for g in recorded)
    most_slots = max(max(g.slot_counts) for g in recorded)
    spans = [(item, *item_span(item)) for item in items]
    problems = []
    # Where the granule length changed, the first granule of the new length
    # may begin inside the last one imported at the old, but is booked only
    # from where that one ended: no overlap.
    # Two items overlap only where one going back of local time passed
    # again: by no more than it went back, to the granule it lands in.
    back_over = passed_again(day, clock)
    again = relived(day, clock)
    for i, (a, a_start, a_end) in enumerate(spans):
        for b, b_start, b_end in spans[i + 1:]:
            if not (a_start < b_end and b_start < a_end):
                continue
            overlap = clock.lived(max(a_start, b_start), min(a_end, b_end))
            if overlap <= 0:
                continue
            if a.split(" | ")[0] == b.split(" | ")[0]:
                if not lived_twice(clock, recorded, again, a.split(" | ")[0], max(a_start, b_start),
                                   min(a_end, b_end)):
                    problems.append(f"  one activity in two overlapping items: {a} / {b}")
            elif most_slots == 1 and not any(s <= max(a_start, b_start) and min(a_end, b_end) <= e
                                             for s, e, _ in back_over):
                problems.append(f"  items overlap by {overlap // 60} min where local time went back over "
                                f"no such stretch: {a} / {b}")
    problems += over_covered(clock, recorded, back_over, spans)
    # An item books the minutes its span lasts: none of an hour that summer
    # time skipped.
    for item, start, end in spans:
        if int(item.split(" | ")[3]) * 60 != clock.lived(start, end):
            problems.append(f"  an item books {item.split(' | ')[3]} min for {clock.lived(start, end) // 60} min "
                            f"that its times span: {item}")
    # Booked beyond the seconds lived, for each primary: the day's last
    # granule begun and what going back adds.
    elapsed = sum(1 for doing in day.fronts if doing is not None)
    extra = longest + setback_rounding(day, clock)
    booked = sum(clock.lived(start, end) for _, start, end in spans)
    if booked > (elapsed + extra) * most_slots:
        problems.append(f"  {booked // 60} min booked for {elapsed // 60} min worked")
    # A granule books its span once for each primary, and has more than one
    # only where more than one application or window holds seconds enough
    # to be ranked.
    primaries = sum(min(max(g.slot_counts), sum(g.bounds()[1].values())) * g.booked for g in recorded)
    if booked > primaries + longest:
        problems.append(f"  {booked // 60} min booked, the granules' primaries span {primaries // 60} min")
    problems += application_minutes(clock, recorded, spans, longest)
    return problems


def application_minutes(clock, recorded, spans, longest):
    """Each application's booked minutes against the granules the day gives
    it. The granules are folded here as the tracker folds them, changes of
    settings and all (the granule in progress at a new length recorded at
    that length with the seconds it had before, one in progress at new
    slots counted with either), so what is left is one granule either way,
    the day's longest: a granule the tracker may close or begin otherwise
    than the plan's seconds say."""
    lowest, highest = collections.Counter(), collections.Counter()
    for g in recorded:
        sure, possible = g.bounds()
        for app, n in (sure if g.required else {}).items():
            lowest[app] += n * g.booked
        for app, n in possible.items():
            highest[app] += n * g.booked
    got = collections.Counter()
    for item, start, end in spans:
        got[application(item.split(" | ")[0])] += clock.lived(start, end)
    return [f"  {app}: {got[app] // 60} min booked, the day gives "
            f"{lowest[app] // 60}-{highest[app] // 60} min (give or take {longest // 60})"
            for app in sorted(set(highest) | set(got))
            if not lowest[app] - longest <= got[app] <= highest[app] + longest]


def reached(day, index, items):
    """The problem, if any, of an import at entry `index` (no granule being
    appended) whose work log does not hold the last granule with work that
    ended a granularizer pass (ten seconds) before it."""
    clock = Clock(day)
    moment = day.entries[index][0]

    def ended(g):
        # The moment its end came, from its last second's.
        return day.entries[g.last][0] + g.end - clock.local[g.last]

    done = [g for g in granules(day, clock, index)
            if g.required and g.last < index and ended(g) <= moment - 10 and sum(g.bounds()[0].values())]
    if not done:
        return None
    last = max(done, key=lambda g: g.last)
    spans = [item_span(i) for i in items]
    if not any(start <= last.booked_from and last.end <= end for start, end in spans):
        latest = max((end for _, end in spans), default=None)
        holds = "is empty" if latest is None else f"ends at {day_plan.stamp(latest)}"
        return (f"import at {day_plan.stamp(clock.local[index])}: the work log {holds}, no item holds "
                f"the granule {day_plan.stamp(last.booked_from)}-{day_plan.stamp(last.end)} that had ended")
    return None


def report_total(day, index, items, rows):
    """The problem, if any, of a report made at entry `index` whose CSV rows
    do not total the minutes the work log holds for that day."""
    clock = Clock(day)
    today = day_plan.date_of(clock.local[index])
    held = sum(clock.lived(start, end) // 60 for i in items for start, end in [item_span(i)]
               if day_plan.date_of(start) == today)
    reported = sum(int(row[-1]) for row in rows if row)
    if reported != held:
        return (f"report at {day_plan.stamp(clock.local[index])}: its CSV totals {reported} min, "
                f"the work log holds {held} min that day")
    return None


def day_settings(day):
    """{yyyymmdd: (granule length, slots per granule)} in force at each
    local day's last second lived: the settings its granule file was last
    written with, a later day's change leaving a day retired before it as
    it stands."""
    clock = Clock(day)
    settings = settings_in_force(day, clock)
    return {day_plan.date_of(clock.local[index]).replace("-", ""): settings[index][:2]
            for index, doing in enumerate(day.fronts) if doing is not None}


def granule_files(day, tracker, console):
    """The problems of the console granularize's granule files ({yyyymmdd:
    text}) against the tracker's, day by day: they differ, or a line names
    no application. A granule written again after local time went back into
    it is led by a line of no length at its start, the import's mark of the
    step back: let pass at the start of the granule local time went back
    into, at a length of the day, in the file of its day."""
    clock = Clock(day)
    lengths = {day.granule} | {e[1] for stop in day.stops for e in stop.events if e[0] == "period"}
    marks = {(day_plan.date_of(after).replace("-", ""), after % 86400 - after % length)
             for _, _, _, after in clock.back for length in lengths}
    problems = []
    for date, text in sorted(console.items()):
        if tracker.get(date) != text:
            problems.append(f"  granularize on the slot file of {date} differs from the tracker's granule file")
    for date in sorted(set(console) | set(tracker)):
        for name, files in (("tracker's", tracker), ("granularize's", console)):
            for line in files.get(date, b"").split(b"\n"):
                mark = re.fullmatch(rb"<slot><StartTime>(\d+)</StartTime><EndTime>\1</EndTime></slot>", line)
                if line.startswith(b"<slot>") and b"<AppName>" not in line and \
                        not (mark and (date, int(mark.group(1))) in marks):
                    problems.append(f"  a line of the {name} granules of {date} names no application: {line[:160]!r}")
    return problems
