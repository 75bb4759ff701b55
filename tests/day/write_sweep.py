#!/usr/bin/env python3
"""The tracker's own writes failed one at a time.

A short day, with the clock set back and midnight in it, is played through
tlwatch (both of its threads: the sampler's slot file, the granularizer's
granule file, its drafts and their renames), twice: swept from the day's
first tracker, and swept from a tracker started after midnight, once a
clean one ended before it in the day's last granule, so that its start
writes the day before again (completing it). One clean run of each lists
the steps of the swept tracker (TALLYVANE_WRITE_STEPS); then each run fails
one step, the k-th of its kind and member, once (`fail File Write from=k
times=1`), or ends the tracker right after it (`fail File Write exit
from=k`). Runs of their own make the disk take no writes for a while
(full, out of files, or taking no byte): from one moment for longer than
ten restarts of the granularizer, then it works again; and a night of
its own has the disk full, or taking no byte, across two midnights (the
clock moved on a day in between, as after a night's sleep), the whole
day between them kept until it takes writes again. The play goes on in
pieces; a tracker that ended is started again, clean, at the next piece, as
tlwatch-relaunch would. Each run ends as the day test's do: the tracker
ended, started and ended the morning after, and the work log entered once
through outlook-host with the add-in from its registration.

What a run must give, against the clean run's work log:
- where no rule fired, or one fired and the tracker told nobody (no trace
  line of level 3 from the failing tracker, no exit), the same work log;
- where it told, the same work log but for minutes missing within the
  failed step's granules: from the granule before the one that held the
  failure up to the end of that granule (a slot written then, or the
  granule written for the one before), and after an exit on to the end of
  the granule after the one where the tracker was back;
- never a minute booked that the clean run does not hold, never an item
  overlapping another of the same activity (booked twice);
- granule files of whole lines only, whenever a tracker has ended;
- no crash: a tracker ends only by its rule or by its own exit;
- after the disk took no writes for a while, the same work log, and by the
  play's end every granule the clean run's tracker had written by then.

  write_sweep.py BUILD [--long] [--rule RULE] [--jobs N] [--keep DIR]

Without --long a spread of k for each member (the first, the middle and
the last step, each failed and ended after; after midnight the second and
third too, the start's rewrite of the day before); with it every k. Both
fill the disk at each of a few moments. With --rule that rule alone, on
both days (in a rule, a line break is written `\\n`). A run that failed
is printed with its day and rule. The exit status is 0 when every run
held, 1 when one did not.
"""
import argparse
import calendar
import concurrent.futures
import datetime
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_plan  # noqa: E402
from day_run import Build, Run, RunFailed  # noqa: E402
import started_programs  # noqa: E402

GRANULE = 120  # seconds: a short day
MIDNIGHT = day_plan.utc(day_plan.TUESDAY, 0)
# The tracker started after midnight: the one before ends in the day's last
# granule, which it keeps back; the swept one starts a minute into the next
# day, after the disk was full across midnight.
HANDOVER = (MIDNIGHT - 60, MIDNIGHT + 60)
# A disk that takes no writes for a while: longer than ten pauses of the
# granularizer between a failed run and the next. Full: every write fails,
# from before midnight, which the clock passes twice (the second time after
# it was set back). Out of files: no file can be opened or put in place, from
# just before the clock is set back, when the sampler and the granularizer
# both open another day's file (the clock passes that moment before too,
# with no file opened then).
# Writes refused: files open and new files still made, but no byte taken,
# from a minute into the day's last granule until after midnight, which
# the clock passes twice; the restarts after midnight find the day before's
# slots still unwritten.
FULL = (MIDNIGHT - 30, ("Open", "Write", "Sync", "Rename"), 75)
OUT_OF_FILES = (MIDNIGHT - GRANULE - 1, ("Open", "Rename"), 75)
WRITES_REFUSED = (MIDNIGHT - 3 * 60, ("Write",), 210)
# Across two midnights: from three minutes before the first to four
# minutes after the second, a day later.
TWO_NIGHTS = 86400 + 7 * 60
TWO_NIGHTS_FULL = (MIDNIGHT - 3 * 60, ("Open", "Write", "Sync", "Rename"), TWO_NIGHTS)
TWO_NIGHTS_REFUSED = (MIDNIGHT - 3 * 60, ("Write",), TWO_NIGHTS)
# Runs whose faults are known and not mended yet, by sweep and rule, with
# what they show: printed, not counted as failed. An entry goes once its
# mend lands.
AWAITING_MENDS = {}
# How long before the play's end a granule has ended that the tracker must
# have written by then: a few of its passes.
SETTLED = 30
PIECE = 30  # entries played at once; a tracker ended by its rule is back after at most this
WORD, _, EXCEL, NOTEPAD, _ = day_plan.ACTIVITIES
QUIT_TRIES, QUIT_WAIT = 10, 5  # "tlwatch -q" asked again after QUIT_WAIT seconds of the tracker running on
# The kinds of step swept: the day's files and the registry. A lost trace
# line loses no data.
SWEPT_KINDS = ("File", "Hive")
STEP_LINE = re.compile(r"^call (\S+) (\S+) (\d+)$", re.M)
FAILED_LINE = re.compile(r"^failed (\S+) (\S+) (\d+) at (-?\d+)$", re.M)
# A trace line of level 3: its process number, and its message after the
# source line and the marker.
TOLD_LINE = re.compile(r"^\S+ \S+\s+(\d+)(?::\d+)?\s+\S+::\S+\s+\d+ \* (.*)$", re.M)


def the_day():
    """Word for two granules up to midnight, Excel for one, the clock set
    back across midnight by two granules (the day before is written anew),
    Notepad for two across midnight again (and the day after)."""
    day = day_plan.Day(seed=0)
    day.granule = GRANULE
    start = day_plan.utc(day_plan.TUESDAY, 0) - 2 * GRANULE
    timeline = day_plan.Timeline(start - 1, random.Random(0))
    timeline.add(day_plan.desktop_setup())
    timeline.work(WORD, 2 * GRANULE, 2)
    timeline.work(EXCEL, GRANULE, 2)
    timeline.set_back(2 * GRANULE)
    timeline.work(NOTEPAD, 2 * GRANULE, 2)
    timeline.add(["idle"])
    day.entries = timeline.entries
    return day


def the_two_nights():
    """Word for two granules up to midnight and one past it, the clock moved
    on to two granules before the next midnight, Excel for one, then
    Notepad across that midnight and on for six granules."""
    day = day_plan.Day(seed=0)
    day.granule = GRANULE
    timeline = day_plan.Timeline(MIDNIGHT - 2 * GRANULE - 1, random.Random(0))
    timeline.add(day_plan.desktop_setup())
    timeline.work(WORD, 3 * GRANULE, 2)
    timeline.set_back(-(86400 - 3 * GRANULE))
    timeline.work(EXCEL, GRANULE, 2)
    timeline.work(NOTEPAD, 7 * GRANULE, 2)
    timeline.add(["idle"])
    day.entries = timeline.entries
    return day


class Sweep:
    """A day and where its swept tracker starts: the first (handover None),
    or the one started at the entry of handover[1], after a clean one that
    ended at the entry of handover[0]."""

    def __init__(self, name, day, handover, full_disks, short_spread):
        """`full_disks`: (moment, members, seconds) of each run with the
        disk full;
        `short_spread`: the steps swept of each member besides its middle
        and last one without --long; None: no step is swept one by one."""
        self.name, self.day, self.full_disks, self.short_spread = name, day, full_disks, short_spread
        self.handover = None
        if handover:
            self.handover = tuple(next(n for n, (second, _) in enumerate(day.entries) if second >= moment)
                                  for moment in handover)


def sweeps():
    day = the_day()
    return [Sweep("from the start", day, None, (FULL, OUT_OF_FILES, WRITES_REFUSED), (1,)),
            Sweep("started after midnight", day, HANDOVER, (FULL, OUT_OF_FILES, WRITES_REFUSED), (1, 2, 3)),
            Sweep("over two midnights", the_two_nights(), None, (TWO_NIGHTS_FULL, TWO_NIGHTS_REFUSED), None)]


def full_disk(at, members, span):
    """Those steps of the tracker's writes fail from `at` for `span` seconds."""
    when = f"at={day_plan.date_of(at)}T{day_plan.stamp(at)} for={span}s"
    return "\n".join(f"fail File {member} {when}" for member in members)


class SweptRun(Run):
    """A run whose swept tracker carries the rule and lists its steps; the
    trackers started before and after it are clean."""

    def __init__(self, build, day, folder, rule, sweeping):
        self.rule, self.swept, self.sweeping = rule, None, sweeping
        self.told = set()  # the swept tracker's messages of level 3
        self.steps = os.path.join(os.path.abspath(folder), "steps")
        super().__init__(build, day, folder)

    def new_tracker(self):
        env = self.environment()
        if self.swept is None and self.sweeping:
            env["TALLYVANE_WRITE_STEPS"] = self.steps
            if self.rule:
                env["TALLYVANE_WRITE_FAULTS"] = self.rule
        tracker = self.tracker_process(env)
        if self.swept is None and self.sweeping:
            self.swept = tracker
        return tracker

    def wait_tray(self):
        """The tray, or the swept tracker's end: its rule may end it, or
        fail a step it cannot start without."""
        while self.tracker is self.swept and self.swept.poll() is None:
            done = started_programs.run([self.build.scenario, "wait-window", "TallyvaneSysTrayIcon",
                                         "Tallyvane Activity Tracker", "--timeout-ms", "100"],
                                        env=self.environment(), cwd=self.root)
            if done.returncode == 0:
                return
        if self.tracker is not self.swept:
            super().wait_tray()

    def quit_tracker(self):
        """As the day test ends the tracker, but "tlwatch -q" is asked again
        while the tracker runs on: its message, sent on the fast clock, is
        given up at once when the tracker is busy starting."""
        for _ in range(QUIT_TRIES):
            self.program(self.tlwatch, "-q", clock="scaled:1000")
            try:
                self.tracker.wait(timeout=QUIT_WAIT)
                break
            except subprocess.TimeoutExpired:
                self.log.append("tlwatch -q again: the tracker runs on")
        self.wait_tracker()
        self.check_whole_lines()

    def note_told(self):
        """Adds the swept tracker's trace lines of level 3 to `told`, their
        numbers blanked out: read after each piece, before the trace files
        turn over."""
        pid = str(self.swept.pid)
        for name in ("trace1", "trace2"):
            try:
                with open(os.path.join(self.data, name), errors="replace") as f:
                    self.told |= {re.sub(r"\d+", "#", m.group(2)) for m in TOLD_LINE.finditer(f.read())
                                  if m.group(1) == pid}
            except FileNotFoundError:
                pass

    def steps_text(self):
        try:
            with open(self.steps) as f:
                return f.read()
        except FileNotFoundError:
            return ""


class Outcome:
    def __init__(self, rule):
        self.rule = rule
        self.log = []
        self.steps = ""
        self.failed_at = None  # the clock second of the failed step
        self.exited = False
        self.crashed = False  # ended by a signal (an abort), not by its rule or its own exit
        self.messages = set()  # the swept tracker's messages of level 3
        self.told = False  # a message of level 3 that the clean run's tracker did not write
        self.back_at = None  # the clock second at which a clean tracker was back after an exit
        self.written = []  # the primary granule lines written by the play's end that ended SETTLED before it


def play(build, sweep, folder, rule, clean=None):
    """Plays the sweep's day with `rule` on its swept tracker; gives its
    Outcome, told of the failure when the tracker wrote a message of level 3
    that the `clean` run's did not."""
    day, handover = sweep.day, sweep.handover or ()
    run = SweptRun(build, day, folder, rule, sweeping=not handover)
    outcome = Outcome(rule)
    try:
        run.program(build.scenario, "init", run.write_piece(0, 1), "--clock-file", run.clock, zone="UTC")
        run.start_tracker()
        bounds = sorted(set(range(0, len(day.entries), PIECE)) | set(handover))
        for first, last in zip(bounds, bounds[1:] + [len(day.entries)]):
            if handover and first == handover[0]:
                run.quit_tracker()
            if handover and first == handover[1]:
                run.sweeping = True
                run.start_tracker()
            if run.tracker is run.swept:
                run.note_told()
                if run.swept.poll() is not None:
                    tracker_back(run, outcome, day.entries[first][0])
            run.play(first, last)
        if run.tracker is run.swept and run.swept.poll() is not None:
            tracker_back(run, outcome, day.entries[-1][0])
        swept_to_the_end = run.tracker is run.swept
        outcome.written = written_by(run, day.entries[-1][0] - SETTLED)
        run.quit_tracker()
        if swept_to_the_end:
            run.note_told()
        run.next_morning()
        outcome.log = run.enter_work_log()
        outcome.steps = run.steps_text()
        outcome.messages = run.told
        outcome.told = bool(run.told - (clean.messages if clean else set()))
        failed = FAILED_LINE.search(outcome.steps)
        if failed:
            outcome.failed_at = int(failed.group(4)) // 1000000
        return outcome
    except RunFailed as e:
        raise RunFailed("\n".join([str(e), "events:"] + [f"  {line}" for line in run.log])) from None
    finally:
        run.end()


def written_by(run, moment):
    """The primary lines of the granule files that end by `moment` (a UTC
    second; the day's zone is UTC)."""
    limit = datetime.datetime.fromtimestamp(moment, datetime.timezone.utc).replace(tzinfo=None)
    return sorted(line for line in run.granule_lines() if line[1] <= limit)


def tracker_back(run, outcome, now):
    """The swept tracker ended by its rule, or by a step it cannot go on
    without: its files checked, and a clean tracker started."""
    outcome.exited, outcome.back_at = True, now
    outcome.crashed = run.swept.returncode < 0
    run.log.append(f"tlwatch ended (exit {run.swept.returncode}); back at {day_plan.stamp(now)}")
    run.check_whole_lines()
    run.start_tracker()


def minutes_of(item):
    """The subject and the minutes (epoch minutes) an item of the work log
    spans."""
    subject, start, end = item.split(" | ")[:3]

    def minute(text):
        return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M")) // 60

    return subject, range(minute(start), minute(end))


def coverage(log):
    covered = {}
    for item in log:
        subject, minutes = minutes_of(item)
        covered.setdefault(subject, set()).update(minutes)
    return covered


def booked_twice(log):
    """Pairs of items of one activity that overlap."""
    spans = [minutes_of(i) + (i,) for i in log]
    return [(a[2], b[2]) for n, a in enumerate(spans) for b in spans[n + 1:]
            if a[0] == b[0] and set(a[1]) & set(b[1])]


def allowed_minutes(outcome):
    """The minutes a run that told of its failure may miss."""
    if outcome.failed_at is None:
        return set()
    granule_start = outcome.failed_at - outcome.failed_at % GRANULE
    first = granule_start - GRANULE
    last = granule_start + GRANULE
    if outcome.exited:
        back = outcome.back_at - outcome.back_at % GRANULE
        last = max(last, back + 2 * GRANULE)
    return set(range(first // 60, last // 60))


def judge(clean, outcome):
    """The problems of a run against the clean run's Outcome."""
    problems = ["tlwatch crashed"] if outcome.crashed else []
    if outcome.rule and " for=" in outcome.rule:
        return judge_full_disk(clean, outcome, problems)
    clean = clean.log
    twice = set(booked_twice(outcome.log)) - set(booked_twice(clean))
    problems += [f"booked twice: {a} / {b}" for a, b in sorted(twice)]
    mine, theirs = coverage(outcome.log), coverage(clean)
    for subject in sorted(set(mine) | set(theirs)):
        extra = mine.get(subject, set()) - theirs.get(subject, set())
        if extra:
            problems.append(f"booked, not recorded: {subject} {describe(extra)}")
    fired = outcome.failed_at is not None
    if fired and (outcome.told or outcome.exited):
        allowed = allowed_minutes(outcome)
        for subject in sorted(theirs):
            lost = theirs[subject] - mine.get(subject, set()) - allowed
            if lost:
                problems.append(f"lost beyond the failed step's granules: {subject} {describe(lost)}")
    elif outcome.log != clean:
        problems.append("the work log differs though the failure was " + ("told of nobody" if fired else "never made"))
    if problems:
        problems += ["work log:"] + [f"  {i}" for i in outcome.log] + ["clean work log:"] + [f"  {i}" for i in clean]
        problems.append(f"failed at {stamp_or_none(outcome.failed_at)}, exited {outcome.exited}, "
                        f"back at {stamp_or_none(outcome.back_at)}, told {outcome.told}")
        problems += [f"  level 3: {m}" for m in sorted(outcome.messages)]
    return problems


def judge_full_disk(clean, outcome, problems):
    """A disk full for a while loses nothing: the tracker keeps running, it
    has written the granules that ended by the play's end once the disk
    took writes again, and the work log is the clean run's."""
    if outcome.failed_at is None:
        problems.append("the disk was never full: no write failed")
    if outcome.exited:
        problems.append("tlwatch ended while the disk was full")
    missing = [line for line in clean.written if line not in outcome.written]
    problems += [f"not written by the play's end: {start:%H:%M:%S}-{end:%H:%M:%S} {text[:120]}"
                 for start, end, text in missing]
    if outcome.log != clean.log:
        problems.append("the work log differs from the clean run's")
    if problems:
        problems += ["work log:"] + [f"  {i}" for i in outcome.log]
        problems += ["clean work log:"] + [f"  {i}" for i in clean.log]
        problems += [f"  level 3: {m}" for m in sorted(outcome.messages)]
    return problems


def stamp_or_none(seconds):
    return "-" if seconds is None else day_plan.stamp(seconds)


def describe(minutes):
    return ", ".join(day_plan.stamp(m * 60)[:5] for m in sorted(minutes))


def rules(sweep, steps, long):
    """The rules of the sweep from the clean run's listing of steps."""
    made = []
    for kind, member, count in STEP_LINE.findall(steps) if sweep.short_spread is not None else ():
        if kind not in SWEPT_KINDS:
            continue
        count = int(count)
        first = {k for k in sweep.short_spread if k <= count}
        spread = range(1, count + 1) if long else sorted(first | {(count + 1) // 2, count})
        for k in spread:
            made.append(f"fail {kind} {member} from={k} times=1")
            made.append(f"fail {kind} {member} exit from={k}")
    return made + [full_disk(*disk) for disk in sweep.full_disks]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--long", action="store_true", help="every step, not a spread")
    parser.add_argument("--rule", help="one rule to run, as `fail File Write from=3 times=1`")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--keep", help="a folder to keep the runs' roots in")
    args = parser.parse_args()
    build = Build(args.build)
    folder = args.keep or tempfile.mkdtemp(prefix="tv-write-sweep-")
    failed, counts = 0, {"runs": 0, "fired": 0, "exited": 0, "told": 0}
    with started_programs.ended_with(folder, keep=args.keep is not None):
        every, cleans = [], {}
        for n, sweep in enumerate(sweeps()):
            clean = cleans[sweep.name] = play(build, sweep, os.path.join(folder, f"clean-{n}"), None)
            print(f"the clean run's steps, {sweep.name}:\n" +
                  "".join(f"  {line}\n" for line in clean.steps.splitlines()), end="")
            made = [args.rule.replace("\\n", "\n")] if args.rule else rules(sweep, clean.steps, args.long)
            if not made:
                print("the clean run lists no step of the day's files:\n" + clean.steps)
                return 1
            every += [(sweep, rule) for rule in made]

        def one(n, sweep, rule):
            clean = cleans[sweep.name]
            roots = os.path.join(folder, f"run-{n}")
            try:
                outcome = play(build, sweep, roots, rule, clean)
                return judge(clean, outcome), outcome
            except Exception:  # noqa: BLE001 - a broken run is reported with its rule
                return traceback.format_exc().split("\n"), None
            finally:
                # A run's roots take some tens of megabytes, the long
                # sweep's runs together more than a disk may have free.
                if not args.keep:
                    shutil.rmtree(roots, ignore_errors=True)

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(one, n, sweep, rule): (sweep, rule) for n, (sweep, rule) in enumerate(every)}
            for future in concurrent.futures.as_completed(futures):
                problems, outcome = future.result()
                counts["runs"] += 1
                if outcome is not None:
                    counts["fired"] += outcome.failed_at is not None
                    counts["exited"] += outcome.exited
                    counts["told"] += outcome.told
                if problems:
                    sweep, rule = futures[future]
                    known = AWAITING_MENDS.get((sweep.name, rule))
                    failed += known is None
                    print(f"{sweep.name}: {rule!r}:" + (f" (known: {known})" if known else ""))
                    print("\n".join(f"  {line}" for line in problems), flush=True)
    print("tracker writes swept: " + ", ".join(f"{name} {n}" for name, n in counts.items()) + f", failed {failed}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
