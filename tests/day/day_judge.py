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

A clock set back within the granule in progress folds its seconds into that
granule; set back further, the granules it passes again are real time of
their own.
"""
import calendar
import collections
import datetime

import day_plan

TEENY_PERCENT = 1
LEVEL2_WEIGHT, LEVEL3_WEIGHT = 1.8, 2.2


def application(subject):
    """The application of an activity's subject: 'Microsoft Word, "Alpha.doc"'."""
    return subject.split(', "')[0]


def settings_in_force(day, at=None):
    """Per entry: (granule length, slots per granule) while it is recorded,
    as the granule files stand once the day is played to entry `at` (to its
    end when None)."""
    changes = {}
    for stop in day.stops:
        for event in stop.events:
            if event[0] in ("period", "slots"):
                changes.setdefault(stop.index, []).append(event)
    granule, slots, out = day.granule, day.slots, []
    for index in range(len(day.entries)):
        for event in changes.get(index, ()):
            if event[0] == "period" and event[1] != granule and (at is None or index <= at):
                refold(day, out, index, event[1])
            granule, slots = (event[1], slots) if event[0] == "period" else (granule, event[1])
        out.append((granule, slots))
    return out


def refold(day, out, change, length):
    """A new granule length at entry `change`: the tracker started again
    folds the day's slots anew at that length, while the import made at the
    change took the granules that had ended. So the seconds of the granule
    still in progress then are recorded in granules of the new length."""
    moment = day.entries[change][0]
    begun = moment - moment % out[change - 1][0]
    for index in range(change - 1, -1, -1):
        seconds, steps = day.entries[index]
        if not begun <= seconds < moment or any(s.startswith("clock ") for s in steps):
            break
        out[index] = (length, out[index][1])


class Granule:
    """One recording of a granule: its seconds per application and per
    window, the entry index of its last second, and its pass of the clock
    (the clock set back by more than a granule begins the next)."""

    def __init__(self, length, start, slots, passage=0):
        self.length, self.start, self.slots, self.passage = length, start, slots, passage
        self.apps, self.windows = collections.Counter(), collections.Counter()
        self.last = 0
        self.switches = 0

    @property
    def end(self):
        return self.start + self.length

    def primaries(self, apps, windows):
        """The applications written for the granule (one per primary)."""
        teeny = self.length * TEENY_PERCENT / 100

        def top(counter):
            ranked = sorted((n for n in counter.items() if n[1] >= teeny), key=lambda n: -n[1])[:self.slots]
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
        seconds of the planned one writes, and what any of them may."""
        margin = 2 * self.switches + 2
        base = self.primaries(self.apps, self.windows)
        sure, possible = collections.Counter(base), collections.Counter(base)
        for key in list(self.apps) + list(self.windows):
            for delta in (margin, -margin):
                apps, windows = collections.Counter(self.apps), collections.Counter(self.windows)
                if key in apps:
                    apps[key] = max(0, apps[key] + delta)
                else:
                    windows[key] = max(0, windows[key] + delta)
                    apps[application(key)] = max(0, apps[application(key)] + delta)
                chosen = self.primaries(apps, windows)
                sure &= chosen
                possible |= chosen
        return sure, possible


def granules(day, at=None):
    """The granules the day's seconds fall into, in the order recorded, as
    they stand once the day is played to entry `at`."""
    settings = settings_in_force(day, at)
    out, current, previous = [], None, None
    passage, latest = 0, None
    for index, (seconds, _) in enumerate(day.entries):
        length, slots = settings[index]
        if latest is not None and latest - seconds > length:
            passage += 1
        latest = seconds
        doing = day.fronts[index] if index < len(day.fronts) else None
        if doing is None:
            continue
        activity, typed = doing
        start = seconds - seconds % length
        if current is None or (current.length, current.start, current.passage) != (length, start, passage):
            current = Granule(length, start, slots, passage)
            out.append(current)
        if typed:
            current.apps[application(activity.subject)] += 1
            current.windows[activity.subject] += 1
        if previous is not None and previous is not activity:
            current.switches += 1
        previous = activity
        current.last = index
    return out


def setback_overlaps(day):
    """What the clock going back lets two items overlap: nothing where it
    stays within the granule in progress, else back to the granule it
    lands in."""
    settings = settings_in_force(day)
    allowed = 0
    for index, (seconds, steps) in enumerate(day.entries):
        if index and any(s.startswith("clock ") for s in steps) and index + 1 < len(day.entries):
            length = settings[index][0]
            before, after = day.entries[index - 1][0], day.entries[index + 1][0]
            if after - after % length != before - before % length:
                allowed += before - before % length + length - (after - after % length)
    return allowed


def item_span(item):
    """(start, end) of a dumped item as epoch seconds of its local (UTC) times."""
    start, end = item.split(" | ")[1:3]
    return tuple(calendar.timegm(datetime.datetime.strptime(t, "%Y-%m-%d %H:%M").timetuple()) for t in (start, end))


def granules_passed_again(recorded):
    """Per application, the clock spans (start, end) that granules of two
    passes of the clock recorded it in: a clock set back by more than a
    granule passes the same minutes of the clock again, and each pass is
    real time of its own, in which the same activity may be worked again.
    Within one pass an activity's minutes are booked once."""
    holding = collections.defaultdict(list)
    for g in recorded:
        for app in g.bounds()[1]:
            holding[app].append(g)
    spans = collections.defaultdict(list)
    for app, found in holding.items():
        for i, first in enumerate(found):
            for second in found[i + 1:]:
                if first.passage == second.passage:
                    continue
                start, end = max(first.start, second.start), min(first.end, second.end)
                if start < end:
                    spans[app].append((start, end))
    return spans


def lived_twice(passed_again, app, start, end):
    """Whether every second from `start` to `end` lies in a span that two
    granules recorded the application in."""
    for span_start, span_end in sorted(passed_again.get(app, ())):
        if span_start <= start < span_end:
            start = span_end
    return start >= end


def judgeable(day):
    """Days whose items' local times are the plan's own seconds: no summer
    time change."""
    return day.zone == "UTC"


def changes(day):
    return sum(1 for s in day.stops for e in s.events if e[0] in ("period", "slots"))


def judge(day, items):
    """The problems of the final work log against the day."""
    if not judgeable(day):
        return []
    recorded = granules(day)
    if not recorded:
        return []
    longest = max(g.length for g in recorded)
    slack = longest * (1 + changes(day))
    most_slots = max(g.slots for g in recorded)
    spans = [(item, *item_span(item)) for item in items]
    passed_again = granules_passed_again(recorded)
    problems = []
    # Where the granule length changed, the first granule of the new length
    # may begin inside the last one imported at the old.
    allowed = setback_overlaps(day) + longest * changes(day)
    for i, (a, a_start, a_end) in enumerate(spans):
        for b, b_start, b_end in spans[i + 1:]:
            overlap = min(a_end, b_end) - max(a_start, b_start)
            if overlap <= 0:
                continue
            if a.split(" | ")[0] == b.split(" | ")[0]:
                if not lived_twice(passed_again, application(a.split(" | ")[0]), max(a_start, b_start),
                                   min(a_end, b_end)):
                    problems.append(f"  one activity in two overlapping items: {a} / {b}")
            elif most_slots == 1 and overlap > allowed:
                problems.append(f"  items overlap by {overlap // 60} min, {allowed // 60} min allowed: {a} / {b}")
    elapsed = sum(1 for doing in day.fronts if doing is not None)
    booked = sum(end - start for _, start, end in spans)
    if booked > elapsed * most_slots + slack:
        problems.append(f"  {booked // 60} min booked for {elapsed // 60} min worked")
    lowest, highest = collections.Counter(), collections.Counter()
    for g in recorded:
        sure, possible = g.bounds()
        for app, n in sure.items():
            lowest[app] += n * g.length
        for app, n in possible.items():
            highest[app] += n * g.length
    got = collections.Counter()
    for item, start, end in spans:
        got[application(item.split(" | ")[0])] += end - start
    for app in sorted(set(highest) | set(got)):
        if not lowest[app] - slack <= got[app] <= highest[app] + slack:
            problems.append(f"  {app}: {got[app] // 60} min booked, the day gives "
                            f"{lowest[app] // 60}-{highest[app] // 60} min (give or take {slack // 60})")
    return problems


def reached(day, index, items):
    """The problem, if any, of an import at entry `index` (no granule being
    appended) whose work log does not reach the last granule with work that
    ended a granularizer pass (ten seconds) before it."""
    if not judgeable(day):
        return None
    moment = day.entries[index][0]
    done = [g for g in granules(day, index) if g.last < index and g.end <= moment - 10 and sum(g.bounds()[0].values())]
    if not done:
        return None
    last = max(done, key=lambda g: g.last)
    latest = max((item_span(i)[1] for i in items), default=None)
    if latest is None or latest < last.end:
        ends = "is empty" if latest is None else f"ends at {day_plan.stamp(latest)}"
        return (f"import at {day_plan.stamp(moment)}: the work log {ends}, "
                f"the granule {day_plan.stamp(last.start)}-{day_plan.stamp(last.end)} had ended")
    return None


def report_total(day, index, items, rows):
    """The problem, if any, of a report made at entry `index` whose CSV rows
    do not total the minutes the work log holds for that day."""
    if not judgeable(day):
        return None
    today = day_plan.date_of(day.entries[index][0])
    held = sum((end - start) // 60 for i in items for start, end in [item_span(i)] if day_plan.date_of(start) == today)
    reported = sum(int(row[-1]) for row in rows if row)
    if reported != held:
        return (f"report at {day_plan.stamp(day.entries[index][0])}: its CSV totals {reported} min, "
                f"the work log holds {held} min that day")
    return None
