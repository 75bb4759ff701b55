#!/usr/bin/env python3
"""The day as a test: generated working days played through tlwatch, with
the work log entered at random moments, compared with the same day entered
once at its end.

For each seed, day_plan.plan makes a day; it is played in two system roots:

- the perturbed run: the day with every stop, imports among them;
- the reference run: the same day with only the events that change what is
  recorded (the tracker restarted or killed, a setting changed, each with
  the import a change of setting makes), entered once the morning after,
  once the tracker started there has ended.

Then, in a third root, the perturbed run's own slot file folded once by the
console granularize, each day with the settings last in force on it, and
entered once: its granule files must be the tracker's, every line naming
its application (but the line of no length that marks a granule written
again after the clock went back into it). The final work log of the perturbed run must
equal both (that one when no setting changed, which leaves earlier
granules of another size in the log), and, for a simple day, the items written
from the day's activities. Every granule file must hold whole lines only
whenever the tracker has ended (but for a kill), and so must the files the
console granularize folds.

Both runs can share a fault, so the day is also judged against its plan
(day_judge.py), in the day's local time: the final work log books no
elapsed minute twice, no minute in more items than slots in force, and each
application about the minutes the user gave it; each import in the day
holds the last granule that had ended, and the report made with it totals
what the work log holds.

  day_test.py BUILD [--seeds 1,2,5-9] [--kinds import,cut,...] [--minutes M]
              [--jobs N] [--keep DIR]

The exit status is 0 when every day held, 1 when one did not (each is
printed with the command line that plays it again), 2 for a bad command
line. A day whose every problem is a fault listed in AWAITING_MENDS is
printed with it, not counted as failed.
"""
import argparse
import collections
import concurrent.futures
import datetime
import os
import random
import shutil
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import day_judge  # noqa: E402
import day_plan  # noqa: E402
from day_run import Build, Run, RunFailed, HOST_KILL_MEMBERS  # noqa: E402
import started_programs  # noqa: E402


# Product faults the judge shows and that are not mended yet: (what the
# day's notes say it holds, the problem lines it shows, the fault). A day
# whose problems are all of its kinds' known faults is printed, not counted
# as failed; an entry goes once its mend lands.
AWAITING_MENDS = ()


def awaiting_mends(day, problems):
    """The known faults that explain every one of a day's problems, or
    nothing when one is not explained."""
    faults = set()
    for problem in problems:
        fault = next((f for note, line, f in AWAITING_MENDS
                      if note in day.notes and line.match(problem)), None)
        if fault is None:
            return set()
        faults.add(fault)
    return faults


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        seeds += range(int(first), int(last or first) + 1)
    return seeds


def parse_kinds(text):
    kinds = [k for k in text.split(",") if k]
    unknown = [k for k in kinds if k not in day_plan.KINDS]
    if unknown:
        raise argparse.ArgumentTypeError(f"unknown kind {unknown[0]} (kinds: {','.join(day_plan.KINDS)})")
    return kinds


def play_day(build, day, folder, perturbed, before_morning=None):
    """Plays `day` in a root under `folder`; gives the final work log and
    the run. `before_morning`, when given, is handed the run once its
    tracker has ended, before the morning after starts one again."""
    run = Run(build, day, folder)
    rng = random.Random(day.seed * 7919 + perturbed)
    try:
        run.program(build.scenario, "init", run.write_piece(0, 1), "--clock-file", run.clock, zone="UTC")
        run.start_tracker()
        first = 0
        for stop in day.stops:
            events = [e for e in stop.events if perturbed or e[0] in day_plan.DAY_EVENTS]
            if not events:
                continue
            run.play(first, stop.index)
            first = stop.index
            for event in events:
                run.log.append(f"at {day_plan.stamp(day.entries[stop.index][0])} UTC: {' '.join(map(str, event))}")
                do_event(run, event, rng, perturbed, stop.index)
        run.play(first, len(day.entries))
        run.quit_tracker()
        if before_morning is not None:
            before_morning(run)
        run.next_morning()
        return run.enter_work_log(), run
    except RunFailed as e:
        raise RunFailed("\n".join([str(e), "events:"] + [f"  {line}" for line in run.log])) from None
    finally:
        run.end()


def do_event(run, event, rng, perturbed, index):
    kind = event[0]
    if kind == "import":
        # Judged on the day itself: the tracker is still at this moment, its
        # granularizer appending nothing; the report made then is of the
        # work log of the moment.
        items, rows = run.enter_work_log_and_report()
        for problem in (day_judge.reached(run.day, index, items), day_judge.report_total(run.day, index, items, rows)):
            if problem:
                run.problems.append("  " + problem)
    elif kind == "cut":
        run.cut_import(rng)
    elif kind == "hostkill":
        member = HOST_KILL_MEMBERS[event[1] % len(HOST_KILL_MEMBERS)]
        run.enter_work_log(f"fail {member} exit from={event[1]}\n")
    elif kind == "mail":
        run.read_mail(event[1], event[2])
    elif kind == "relaunch":
        run.relaunch_tracker()
    elif kind == "quit":
        # The tracker ended until a later "start": the desktop goes on
        # unrecorded meanwhile.
        run.quit_tracker()
    elif kind == "start":
        run.start_tracker()
    elif kind in ("restart", "kill"):
        run.quit_tracker() if kind == "restart" else run.kill_tracker()
        # Now and then the work log is entered before the tracker is back.
        if perturbed and rng.random() < 0.5:
            run.log.append("import while the tracker is down")
            run.enter_work_log()
        run.start_tracker()
    elif kind == "period" and event[2] == "dialog":
        run.granule = event[1]
        run.change_period_in_dialog(event[1])
    elif kind in ("slots", "period"):
        # As the settings dialog does: the work log brought up to date, the
        # value stored, the tracker started again.
        run.quit_tracker()
        run.enter_work_log()
        if kind == "slots":
            run.slots = event[1]
            run.set_value("Slots Per Granule", str(event[1]))
        else:
            run.granule = event[1]
            run.set_value("Granule Size", str(event[1]))
        run.start_tracker()


def folded_once(build, day, run, folder):
    """The perturbed run's own slot file (with Mailsnap's record), folded by
    the console granularize, each day with the settings last in force on it,
    and entered once in a fresh root at the run's last settings."""
    fresh = Run(build, day, folder)
    try:
        fresh.set_value("Granule Size", str(run.granule))
        fresh.set_value("Slots Per Granule", str(run.slots))
        with open(fresh.clock, "w") as f:
            f.write(str(day_plan.morning_after(day) * 1000000))
        for name in os.listdir(run.data):
            if name.startswith("tracker_email"):
                shutil.copy(os.path.join(run.data, name), fresh.data)
        # Every slot file beside the others, as the run left them (a day the
        # clock went back into across midnight is told how far by the next
        # day's); the granules day by day, as the tracker writes them: a day
        # is retired once a later day's file follows it.
        slot_files = sorted(n for n in os.listdir(run.data) if n.startswith("tracker_slots"))
        for name in slot_files:
            shutil.copy(os.path.join(run.data, name), fresh.data)
        settings = day_judge.day_settings(day)
        for name in slot_files:
            granules = name.replace("tracker_slots", "tracker_granules")
            length, slots = settings.get(name[len("tracker_slots"):-len(".out")], (run.granule, run.slots))
            fresh.program(build.granularize, "-g", str(length // 60), "-n", str(slots), "-o", granules,
                          name, cwd=fresh.data)
        # The console program's files hold whole lines too, and are the
        # tracker's own.
        fresh.check_whole_lines()
        problems = day_judge.granule_files(day, run.granule_files(), fresh.granule_files())
        return fresh.enter_work_log(), fresh.granule_lines(), problems
    finally:
        fresh.end()


def uncovered(lines, items):
    """The activities of granule lines (`(start, end, text)`, local
    datetimes) that no item of the work log spans."""
    spans = []
    for item in items:
        start, end = item.split(" | ")[1:3]
        spans.append((item_time(start), item_time(end)))
    return [f"  no item spans the granule line {start:%Y-%m-%d %H:%M:%S}-{end:%H:%M:%S}: {text[:300]}"
            for start, end, text in lines
            if not any(s <= start and end <= e for s, e in spans)]


def item_time(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M")


def differences(name, got, wanted):
    # Counted, not only looked for: an item booked twice is one too many.
    missing = list((collections.Counter(wanted) - collections.Counter(got)).elements())
    extra = list((collections.Counter(got) - collections.Counter(wanted)).elements())
    if not missing and not extra:
        return []
    return [f"  against {name}:"] + [f"    missing: {i}" for i in missing] + [f"    extra:   {i}" for i in extra]


def check_day(build, seed, kinds, minutes, folder):
    """Plays one seed's day; gives (report lines, counts, day, known-fault
    lines): no report lines when it held or showed only faults awaiting
    mends, which the last list then names."""
    day = day_plan.plan(seed, kinds, minutes)
    counts = {"days": 1}
    try:
        perturbed, run = play_day(build, day, os.path.join(folder, "perturbed"), True)
        counts.update(run.counts)
        reference, _ = play_day(build, day, os.path.join(folder, "reference"), False)
        problems = differences("the day entered once", perturbed, reference)
        problems += run.problems + day_judge.judge(day, perturbed)
        folded, lines, granule_problems = folded_once(build, day, run, os.path.join(folder, "folded"))
        problems += granule_problems
        # A setting changed leaves in the work log the granules imported
        # before it, at the setting then in force.
        if not any(e[0] in ("slots", "period") for s in day.stops for e in s.events):
            problems += differences("its own recording entered once", perturbed, folded)
            problems += uncovered(lines, perturbed)
        if day.expected is not None:
            problems += differences("the items written from the day", [" | ".join(i.split(" | ")[:3]) for i in perturbed],
                                    day.expected)
        known = awaiting_mends(day, problems)
        if known:
            return [], counts, day, [f"  known: {fault}" for fault in sorted(known)] + problems
        if problems:
            problems = ["  work log:"] + [f"    {i}" for i in perturbed] + problems + ["  events:"] + \
                [f"    {line}" for line in run.log]
    except RunFailed as e:
        problems = [f"  {line}" for line in str(e).split("\n")]
    except Exception:  # noqa: BLE001 - a broken run is reported with its seed
        problems = [f"  {line}" for line in traceback.format_exc().split("\n")]
    return problems, counts, day, []


def checked_and_cleared(build, seed, kinds, minutes, folder, keep):
    """check_day, its roots removed once checked unless kept: a day's
    roots take some hundred megabytes, a long run's days some tens of
    gigabytes together."""
    try:
        return check_day(build, seed, kinds, minutes, folder)
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--seeds", type=parse_seeds, default=parse_seeds("1-4"))
    parser.add_argument("--kinds", type=parse_kinds, default=list(day_plan.KINDS))
    parser.add_argument("--minutes", type=int, default=40, help="working minutes a day")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--keep", help="a folder to keep the runs' roots in")
    args = parser.parse_args()
    build = Build(args.build)
    folder = args.keep or tempfile.mkdtemp(prefix="tv-day-")
    failed, totals = [], {}
    with started_programs.ended_with(folder, keep=args.keep is not None):
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {pool.submit(checked_and_cleared, build, seed, args.kinds, args.minutes,
                                   os.path.join(folder, f"seed-{seed}"), bool(args.keep)): seed
                       for seed in args.seeds}
            for future in concurrent.futures.as_completed(futures):
                seed = futures[future]
                problems, counts, day, known = future.result()
                for name, n in counts.items():
                    totals[name] = totals.get(name, 0) + n
                notes = f" ({', '.join(day.notes)})" if day.notes else ""
                if known:
                    print(f"seed {seed}{notes} shows faults awaiting mends, not counted:")
                    print("\n".join(known), flush=True)
                if problems:
                    failed.append(seed)
                    print(f"seed {seed}{notes} failed; again with:\n  {sys.argv[0]} {args.build} --seeds {seed} "
                          f"--kinds {','.join(args.kinds)} --minutes {args.minutes}")
                    print("\n".join(problems), flush=True)
    print("days played: " + ", ".join(f"{name} {n}" for name, n in sorted(totals.items())))
    if failed:
        print(f"{len(failed)} of {len(args.seeds)} days failed: seeds {','.join(map(str, sorted(failed)))}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
