"""The local time of a day's zone, as the run's programs read it from TZ:
"UTC", or a POSIX zone whose summer time is an hour ahead from one rule to
the other, as "XST-1XDT,M3.5.0/10,M10.5.0/11" (week 5 the month's last).

A local time is given as the epoch seconds of its calendar fields read as
UTC, as the work log's items are read.
"""
import calendar
import re
import time

POSIX_ZONE = re.compile(r"([A-Z]{3,})(?:([-+]?\d+)([A-Z]{3,}),M(\d+)\.(\d)\.(\d)/(\d+),M(\d+)\.(\d)\.(\d)/(\d+))?")


def rule_moment(year, rule, offset):
    """The moment of rule (month, week, weekday, hour) in `year`, its hour
    read in the local time `offset` seconds ahead of UTC (weekday 0 a
    Sunday)."""
    month, week, weekday, hour = rule
    first = (calendar.weekday(year, month, 1) + 1) % 7
    day = 1 + (weekday - first) % 7 + 7 * (week - 1)
    while day > calendar.monthrange(year, month)[1]:
        day -= 7
    return calendar.timegm((year, month, day, hour, 0, 0)) - offset


class Zone:
    def __init__(self, text):
        fields = POSIX_ZONE.fullmatch(text)
        if fields is None:
            raise ValueError(f"a zone the day test cannot read: {text}")
        self.standard = -3600 * int(fields.group(2) or 0)  # POSIX counts hours west of Greenwich
        self.rules = None
        if fields.group(3):
            self.rules = (tuple(map(int, fields.group(4, 5, 6, 7))), tuple(map(int, fields.group(8, 9, 10, 11))))

    def offset(self, seconds):
        """How far local time is ahead of UTC at the moment `seconds`: summer
        time from its start, read in standard time, to its end, read in
        summer time."""
        if self.rules is None:
            return self.standard
        year = time.gmtime(seconds).tm_year
        start, end = rule_moment(year, self.rules[0], self.standard), rule_moment(year, self.rules[1],
                                                                                   self.standard + 3600)
        return self.standard + (3600 if start <= seconds < end else 0)

    def local(self, seconds):
        return seconds + self.offset(seconds)

    def skipped(self, first, last):
        """The (start, end) local times that summer time's starts between the
        moments `first` and `last` skip: they do not exist."""
        return self.changed(first, last, 0, self.standard)

    def repeated(self, first, last):
        """The (start, end) local times that summer time's ends between the
        moments `first` and `last` repeat: they are lived twice."""
        return self.changed(first, last, 1, self.standard + 3600)

    def changed(self, first, last, rule, before):
        """The local hours after the moments of `rule` (0 summer time's
        start, 1 its end) between `first` and `last`, read in the time
        before them (`before` ahead of UTC)."""
        if self.rules is None:
            return []
        moments = (rule_moment(year, self.rules[rule], before)
                   for year in range(time.gmtime(first).tm_year, time.gmtime(last).tm_year + 1))
        return [(moment + before - 3600 * rule, moment + before + 3600 * (1 - rule))
                for moment in moments if first <= moment <= last]
