#!/usr/bin/env python3
"""Fails the calls an add-in makes into the mail program, one at a time.

For each scenario of scenarios.py: one clean run lists every call the
session makes (outlook-host --calls); then one run per (member, k) fails the
k-th call of that member once (`fail <kind> <member> from=k times=1` as the
script's first line), or ends the program right after it has returned
(`fail <kind> <member> exit from=k`). Each run is followed by a clean
session, as the user's next day would be, and its outcome is compared with
the clean run's (see Check below).

  fault_sweep.py BUILD [--long] [--jobs N] [--only SCENARIO] [--keep DIR]

BUILD is a build folder (outlook-host, the installer and both add-ins in
it). The short form fails every member at its first call and a spread of
later ones; --long fails every (member, k). The exit status is 0 when every
run held, 1 when a run did not (each is printed with the lines that
reproduce it), 2 for a bad command line or a scenario whose clean run fails.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenarios  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MONDAY_18H = 1710180000  # 2024-03-11 18:00 UTC, the tracked day's evening
EXITED_BY_RULE = 3
SANITIZER = re.compile(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|AddressSanitizer")
LINE_FAILURE = re.compile(r"^(?:line (\d+)|(quit)): (.*)$", re.M)
SESSION_TIMEOUT = 120
# The short form fails one in this many of the later calls it could.
STRIDE = 4


class Build:
    def __init__(self, folder):
        self.host = os.path.join(folder, "platform/host/outlook-host")
        self.setup = os.path.join(folder, "platform/setup/tallyvane-setup")
        self.reg = os.path.join(folder, "platform/win/tools/reg/reg")
        for program in (self.host, self.setup, self.reg):
            if not os.access(program, os.X_OK):
                raise SystemExit(f"fault_sweep: {program} is not built")


def environment(root, day):
    env = dict(os.environ)
    # Temporary files go into the root, which the sweep removes.
    env.update(TALLYVANE_SYSROOT=root, TMP=os.path.join(root, "tmp"), TMPDIR=os.path.join(root, "tmp"), TZ="UTC",
               TALLYVANE_CLOCK=f"manual:{MONDAY_18H + day * 86400}")
    # A sanitizer report must not pass for a failed script line (both exit 1).
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "exitcode=86"]))
    env["UBSAN_OPTIONS"] = ":".join(filter(None, [env.get("UBSAN_OPTIONS"), "exitcode=86"]))
    return env


class Children:
    """The programs the sweep runs, so that a sweep that is stopped ends
    them before it removes its folder."""

    def __init__(self):
        self.lock, self.running, self.stopping = threading.Lock(), set(), False

    def run(self, args, **kwargs):
        """subprocess.run, with its process ended when the sweep stops."""
        with self.lock:
            if self.stopping:
                raise SystemExit(1)
            process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
            self.running.add(process)
        try:
            out, err = process.communicate(timeout=SESSION_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
            raise subprocess.TimeoutExpired(args, SESSION_TIMEOUT, out, err)
        finally:
            with self.lock:
                self.running.discard(process)
        return subprocess.CompletedProcess(args, process.returncode, out, err)

    def stop(self):
        with self.lock:
            self.stopping = True
            for process in self.running:
                process.kill()
            for process in self.running:
                process.wait()


CHILDREN = Children()


def play(build, root, script, day, calls=False):
    """Plays `script` in outlook-host; returns (exit status, stdout, stderr)."""
    path = os.path.join(root, "session.txt")
    with open(path, "w") as f:
        f.write(script)
    args = [build.host, "--script", path] + (["--calls"] if calls else [])
    try:
        done = CHILDREN.run(args, cwd=root, env=environment(root, day), text=True, errors="replace")
    except subprocess.TimeoutExpired as e:
        return -1, e.stdout or "", (e.stderr or "") + "\n(the session did not end)"
    return done.returncode, done.stdout, done.stderr


def settle(done):
    if done.returncode != 0:
        raise SystemExit(f"fault_sweep: {' '.join(done.args)} failed: {done.stderr.decode(errors='replace')}")


def prepare(build, scenario, folder):
    """A system root with the installation and the scenario's day before the
    swept session: projects, settings, the tracked day, earlier sessions."""
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "tmp", "Tallyvane"))
    env = environment(root, 0)
    # The programs are installed inside the root, as they must be, then moved
    # beside it behind a link, so that copying a root copies its data only.
    settle(CHILDREN.run([build.setup, "install", "--prefix", os.path.join(root, "programs")], env=env))
    os.rename(os.path.join(root, "programs"), os.path.join(folder, "programs"))
    os.symlink(os.path.join(folder, "programs"), os.path.join(root, "programs"))
    key = "HKCU\\Software\\hollowMeridian\\Tallyvane"
    values = dict(scenario.settings)
    values["ProjectXML"] = "".join(
        f"<project><name>{name}</name><subjrules>{rule}</subjrules><peoplerules></peoplerules>"
        "<notsubjrules></notsubjrules><precedence>2</precedence></project>|"
        for name, rule in scenario.projects)
    for name, value in values.items():
        settle(CHILDREN.run([build.reg, "add", key, "/v", name, "/d", value, "/f"], env=env))
    # The other add-in is switched off, so that the calls counted are the
    # swept add-in's own.
    other = "Mailsnap.Connect" if scenario.addin == "Tallyvane" else "Tallyvane.Connect"
    settle(CHILDREN.run([build.reg, "add", f"HKCU\\Software\\Microsoft\\Office\\Outlook\\Addins\\{other}", "/v",
                         "LoadBehavior", "/t", "REG_DWORD", "/d", "0", "/f"], env=env))
    if scenario.granules:
        shutil.copy(os.path.join(SOURCE, scenario.granules), os.path.join(root, "tmp", "Tallyvane"))
    for script, day in scenario.before:
        code, out, err = play(build, root, script, day)
        if code != 0:
            raise SystemExit(f"fault_sweep: {scenario.name}: a session before the sweep failed:\n{out}{err}")
    return root


class Run:
    """One session of a scenario, faulted or not, and what it left."""

    def __init__(self, scenario, rule, code, out, err):
        self.scenario, self.rule, self.code, self.out, self.err = scenario, rule, code, out, err
        # A failure of the shut-down that ends every script has no line: it
        # counts as after the last one.
        failure = LINE_FAILURE.search(err)
        self.failed_line = (int(failure.group(1)) if failure.group(1) else 1 << 30) if failure else None
        self.failure = failure.group(0) if failure else ""


def swept_script(scenario, rule):
    """The session as played: the rule first, the scenario's lines, then the
    checks (no longer faulted) when it has any."""
    lines = ([rule] if rule else []) + scenario.session.strip("\n").split("\n")
    if scenario.checks:
        lines += ["calls", "fail clear"] + scenario.checks.strip("\n").split("\n")
    return "\n".join(lines) + "\n", len(lines) - (len(scenario.checks.strip("\n").split("\n")) if scenario.checks
                                                  else 0)


def session_lines(scenario):
    return scenario.session.strip("\n").split("\n")


# `help calls` prints a fixed text and calls nothing: it closes the list of
# calls printed after each line of the counting run.
CLOSE_LIST = "help calls"
CLOSE_LIST_PRINTS = "calls\n  print "


def counting_script(scenario):
    """The clean session with the calls made so far listed after each of its
    lines; in a session without checks, but its last line, which may end the
    session (`quit`, or a quit held for a dialog it opens): the --calls list
    follows that one. The checks' calls are not failed: they are not listed."""
    lines, session = [], session_lines(scenario)
    for i, line in enumerate(session):
        lines += [line] + (["calls", CLOSE_LIST] if scenario.checks or i + 1 < len(session) else [])
    if scenario.checks:
        lines += scenario.checks.strip("\n").split("\n")
    return "\n".join(lines) + "\n"


def calls_per_line(out, scenario):
    """The calls made up to the end of each line of the counting run's
    session, as {(kind, member): n}; in a session without checks the last
    entry, from the --calls list printed at its end, holds its last line's
    calls and its shut-down's."""
    per_line = []
    for piece in out.split(CLOSE_LIST_PRINTS)[:-1] + ([] if scenario.checks else out.split(CLOSE_LIST_PRINTS)[-1:]):
        counts = {}
        for line in piece.split("\n"):
            if line.startswith("call "):
                _, kind, member, n = line.split(" ")
                counts[(kind, member)] = int(n)
        per_line.append(counts)
    return per_line


def outcome(root):
    """What a session leaves that the user or a third party relies on: the
    work log's activities, the mails sent or kept in Drafts (a report kept
    there counts as delivered), the report periods recorded and the report
    the session saved from the mail it showed."""
    store = sqlite3.connect(os.path.join(root, "profiles/Default/store.sqlite"))
    items = sorted(store.execute(
        "SELECT i.start_min, i.end_min, i.subject, i.body FROM items i JOIN folders f ON f.id = i.folder_id "
        "WHERE f.name = 'Tallyvane'").fetchall())
    activities = sorted(item[:2] for item in items)
    # Each activity's user properties (its project, description, day ...).
    properties = sorted(
        (start, end, subject, tuple(store.execute(
            "SELECT name, text_value, real_value FROM user_properties WHERE item_id = ? ORDER BY position",
            (item,)).fetchall()))
        for item, start, end, subject in store.execute(
            "SELECT i.id, i.start_min, i.end_min, i.subject FROM items i JOIN folders f ON f.id = i.folder_id "
            "WHERE f.name = 'Tallyvane'").fetchall())
    subjects = sorted(subject for subject, in store.execute(
        "SELECT i.subject FROM items i JOIN folders f ON f.id = i.folder_id WHERE f.name = 'Tallyvane'"))
    mails = sorted(
        (subject, folder, body, html, tuple(store.execute(
            "SELECT address FROM recipients WHERE item_id = ? ORDER BY position", (item,)).fetchall()),
         tuple(store.execute("SELECT file_name, data FROM attachments WHERE item_id = ? ORDER BY position",
                             (item,)).fetchall()))
        for item, folder, subject, body, html in store.execute(
            "SELECT i.id, f.name, i.subject, i.body, i.html_body FROM items i JOIN folders f ON f.id = i.folder_id "
            "WHERE f.name IN ('Sent Items', 'Drafts') AND i.subject LIKE 'Tallyvane %'").fetchall())
    store.close()
    with open(os.path.join(root, "registry/HKCU.reg"), encoding="utf-8", errors="replace") as f:
        periods = sorted(line for line in f.read().split("\n") if re.match(r'^"(Daily|Weekly) Report (Period Sent|Pending)', line))
    shown = {}
    saved = os.path.join(root, "report")
    if os.path.isdir(saved):
        for name in sorted(os.listdir(saved)):
            with open(os.path.join(saved, name), "rb") as f:
                shown[name] = f.read()
    return {"activities": activities, "items": items, "properties": properties, "subjects": subjects, "mails": mails, "periods": periods, "shown": shown}


# The note at the top of a report shown without its CSV file, with the
# file's path and the reason: after the page's <body>, or alone in front of
# a plain text.
WITHOUT_CSV = re.compile(r"\n<p>This report goes without its CSV file: ([^<]*)</p>"
                         r"|^This report goes without its CSV file: ([^\r]*)\r\n\r\n", re.M)


def shown_as_clean(shown, clean):
    """The report shown is the clean run's; or it lacks the clean run's CSV
    file, says so at its top naming the file, and is otherwise the same. A
    report shown without its CSV file is never one sent: the mails compared
    and the periods recorded tell whether it counted as complete."""
    if shown == clean:
        return True
    missing = [name for name in clean if name.endswith(".csv") and name not in shown]
    if not missing or sorted(shown) != sorted(name for name in clean if name not in missing):
        return False
    for name, data in shown.items():
        text = data.decode("utf-8", errors="replace")
        notes = list(WITHOUT_CSV.finditer(text))
        named = all(any(csv in (note.group(1) or note.group(2)) for note in notes) for csv in missing)
        if len(notes) != 1 or not named or WITHOUT_CSV.sub("", text, count=1) != clean[name].decode(
                "utf-8", errors="replace"):
            return False
    return True


def edit_kept(root, clean, got, text):
    """Whether the edit `text` is in the store as the clean run stored it:
    the activity subjects made from it, when the clean run made any (a
    subject left over from before the edit, or built on a wrong application,
    does not count), else the text anywhere in an item."""
    made = [subject for subject in clean["subjects"] if text in subject]
    if made:
        return all(got["subjects"].count(subject) >= made.count(subject) for subject in made)
    store = sqlite3.connect(os.path.join(root, "profiles/Default/store.sqlite"))
    found = store.execute("SELECT count(*) FROM items WHERE subject LIKE ?", (f"%{text}%",)).fetchone()[0]
    found += store.execute("SELECT count(*) FROM user_properties WHERE text_value LIKE ?",
                           (f"%{text}%",)).fetchone()[0]
    store.close()
    return found > 0


# What a save that failed tells the user: the edit stays in the window.
NOT_SAVED = "The activity could not be saved. Your changes are still in the window."
# A line whose own command failed, not something it caused (a message box,
# an event): the user's step was not carried out. A quit that fails still
# ends the program.
REFUSED_STEP = re.compile(r"^line \d+: (?!quit:)[a-z ]+: injected failure")


def edit_confirmed(scenario, run, line):
    """Whether the edit confirmed at line `line` of the session must be in
    the store after `run`: the run got past that line; or it failed there
    without the step being refused (the line's own command failing) or the
    user being told that the edit was not saved, the window keeping it. At
    the line that ends the session (the last of a session without checks:
    `quit`, or a line running a quit held for its dialog) no window is left
    to keep it: only a refused step excuses its loss there. A command held
    for later (`at`, `later`) fails under its own line's number but runs at
    a later line: it counts as failed at the next line, the first it can."""
    if run.failed_line is None:
        return True
    played = ([run.rule] if run.rule else []) + session_lines(scenario)
    failed = run.failed_line
    if failed <= len(played) and re.match(r"(at|later) ", played[failed - 1]):
        failed += 1
    confirmed_at = line + (1 if run.rule else 0)
    if failed != confirmed_at:
        return failed > confirmed_at
    ends_session = not scenario.checks and line == len(session_lines(scenario))
    if REFUSED_STEP.match(run.failure):
        return False
    return ends_session or NOT_SAVED not in run.failure


def check(scenario, clean, run, root, after, exit_form, checks_from):
    """What must hold after a faulted run; returns the faults found."""
    faults = []
    text = run.out + run.err
    if run.code < 0 or run.code > 128 or run.code == 86 or SANITIZER.search(text):
        faults.append(f"ended by a signal or a sanitizer report (exit {run.code})")
    elif exit_form and run.code == EXITED_BY_RULE:
        pass
    elif run.code not in (0, 1) or (run.code == 1) != (run.failed_line is not None):
        faults.append(f"exit {run.code} does not say what happened ({run.failure or 'no line failed'})")
    # A report withheld because its data could not all be read leaves
    # nothing to save; one that is shown must be the clean run's.
    withheld = "no mail was displayed or sent" in run.failure
    if run.failed_line is not None and run.failed_line >= checks_from and not exit_form and not withheld:
        faults.append(f"a check failed: line {run.failed_line}: {run.failure}")
    if after[0] != 0:
        faults.append(f"the clean session after it failed: {after[2].strip()}")
    got = outcome(root)
    if got["activities"] != clean["activities"]:
        faults.append(f"the work log differs: {describe(clean['activities'], got['activities'])}")
    elif scenario.whole_items and got["items"] != clean["items"]:
        faults.append(f"the work log's items differ: {describe(clean['items'], got['items'])}")
    elif scenario.whole_items and got["properties"] != clean["properties"]:
        faults.append(f"the work log's properties differ: {describe(clean['properties'], got['properties'])}")
    # A report that could not be shown is kept in Drafts; a mail that could
    # not be sent is kept there too, or shown to the user, and counts as
    # delivered.
    displayed = set(re.findall(r'^displayed "(.*)"', run.out, re.M))

    def delivered(mails, shown):
        return sorted(m[:1] + m[2:] for m in mails if m[0] not in displayed and (
            m[1] == "Sent Items" or not any(n.startswith(m[0] + ".") for n in shown)))
    if delivered(got["mails"], clean["shown"]) != delivered(clean["mails"], clean["shown"]):
        faults.append("the mails sent or kept differ: " + describe([m[:2] for m in clean["mails"]],
                                                                   [m[:2] for m in got["mails"]]))
    if got["shown"] and not shown_as_clean(got["shown"], clean["shown"]):
        faults.append(f"the report shown differs: {sorted(got['shown'])} for {sorted(clean['shown'])}")
    if got["periods"] != clean["periods"]:
        faults.append(f"the report periods recorded differ: {got['periods']} for {clean['periods']}")
    if scenario.edit and not exit_form:
        typed, line = scenario.edit
        if edit_confirmed(scenario, run, line) and not edit_kept(root, clean, got, typed):
            faults.append(f"the edit \"{typed}\" saved at line {line} is not in the store")
    return faults


def describe(expected, got):
    missing = [x for x in expected if x not in got or got.count(x) < expected.count(x)]
    extra = [x for x in got if x not in expected or got.count(x) > expected.count(x)]
    return f"missing {sorted(set(missing))}, extra or twice {sorted(set(extra))}"


def calls_to_fail(scenario, per_line, long_form, taken):
    """The (kind, member, k) that a scenario's runs fail, each with whether
    its exit form is run too: every call, in the long form. The short form
    fails each member at its first call (once for all scenarios of its
    add-in), then every STRIDE-th of the first calls each member gets in each
    later line, skipping a call already failed in an earlier scenario after
    the same lines (the same add-in and lines make much the same calls,
    whatever the data), with the exit form at first calls only; and every
    call the table names. `taken` holds what earlier scenarios failed."""
    lines = session_lines(scenario) + ["(shut-down)"]
    firsts, later, before = [], [], {}
    for i, counts in enumerate(per_line):
        for member, n in sorted(counts.items()):
            start = before.get(member, 0) + 1
            if long_form:
                firsts += [(None, member, k) for k in range(start, n + 1)]
                continue
            key = (scenario.addin, tuple(lines[:i + 1]), member)
            if start == 1 and (scenario.addin, member) not in taken:
                taken.add((scenario.addin, member))
                firsts.append((key, member, 1))
            elif start <= n and (key, start) not in taken:
                later.append((key, member, start))
        before = counts
    chosen = [(member, k, True) for _, member, k in firsts] + [(member, k, False)
                                                                for _, member, k in later[::STRIDE]]
    for key, _, k in firsts + later[::STRIDE]:
        taken.add((key, k))
    chosen += [(member, k, True) for member, n in sorted(before.items()) for k in sorted(scenario.named_calls(member))
               if k <= n and not any(c[:2] == (member, k) for c in chosen)]
    return [(*member, k, exit_form) for member, k, exit_form in chosen]


def sweep_one(build, scenario, template, rule, exit_form, clean_outcome, work):
    folder = tempfile.mkdtemp(dir=work)
    try:
        root = os.path.join(folder, "root")
        shutil.copytree(template, root, symlinks=True)
        script, checks_from = swept_script(scenario, rule)
        run = Run(scenario, rule, *play(build, root, script, scenario.day))
        after = play(build, root, scenario.after, scenario.day)
        return check(scenario, clean_outcome, run, root, after, exit_form, checks_from + 1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Counted:
    """A scenario made ready: its system root, its clean run's outcome and
    the calls made up to the end of each line of its session."""

    def __init__(self, build, scenario, folder):
        self.scenario = scenario
        os.makedirs(folder)
        self.folder = folder
        self.template = prepare(build, scenario, folder)
        clean_root = os.path.join(folder, "clean")
        shutil.copytree(self.template, clean_root, symlinks=True)
        code, out, err = play(build, clean_root, counting_script(scenario), scenario.day,
                              calls=not scenario.checks)
        after = play(build, clean_root, scenario.after, scenario.day)
        if code != 0 or after[0] != 0:
            raise SystemExit(f"fault_sweep: {scenario.name}: the clean run failed:\n{err}{after[2]}")
        self.outcome = outcome(clean_root)
        self.per_line = calls_per_line(out, scenario)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--long", action="store_true", help="every (member, k), not a spread")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", help="the one scenario to sweep")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--list", action="store_true", help="print the runs without playing them")
    args = parser.parse_args()
    build = Build(os.path.abspath(args.build))
    table = [s for s in scenarios.TABLE if not args.only or s.name == args.only]
    if not table:
        parser.error(f"no scenario {args.only}")
    work = args.keep or tempfile.mkdtemp(prefix="tv-fault-sweep-")
    os.makedirs(work, exist_ok=True)

    def stopped(number, _):
        """A sweep stopped (a test's time-out, ^C) leaves no folder behind."""
        CHILDREN.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        os._exit(128 + number)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stopped)
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            counted = list(pool.map(lambda s: Counted(build, s, os.path.join(work, s.name)), table))
            runs, faults = sweep(build, counted, pool, args.long, args.list)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"fault sweep: {len(table)} scenarios, {runs} faulted runs, {faults} faults, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if faults else 0


def sweep(build, counted, pool, long_form, list_only):
    """Plays every faulted run of the counted scenarios; prints each fault
    and each known one; returns (runs, faults not known)."""
    taken, planned = set(), []
    for c in counted:
        jobs = []
        for kind, member, k, with_exit in calls_to_fail(c.scenario, c.per_line, long_form, taken):
            jobs.append((f"fail {kind} {member} from={k} times=1", False, (kind, member, k)))
            if c.scenario.exit_form and with_exit:
                jobs.append((f"fail {kind} {member} exit from={k}", True, (kind, member, k)))
        planned.append((c, jobs))
    if list_only:
        for c, jobs in planned:
            print("\n".join(f"{c.scenario.name}: {rule}" for rule, _, _ in jobs))
        return sum(len(jobs) for _, jobs in planned), 0
    submitted = [(c, [(rule, pair, pool.submit(sweep_one, build, c.scenario, c.template, rule, exit_form,
                                                c.outcome, c.folder))
                      for rule, exit_form, pair in jobs])
                 for c, jobs in planned]
    runs = faults = 0
    for c, futures in submitted:
        found_here = known_here = 0
        for rule, pair, future in futures:
            found = future.result()
            reason = c.scenario.known_reason(pair)
            if found and reason:
                known_here += 1
                print(f"OPEN {c.scenario.name}: {rule} ({reason})")
            elif found:
                found_here += 1
                print(f"FAULT {c.scenario.name}: {rule}")
                print("".join(f"  {line}\n" for line in found), end="")
            elif pair in c.scenario.known:
                print(f"HELD {c.scenario.name}: {rule} (marked open: {reason})")
        calls = sum(c.per_line[-1].values())
        print(f"{c.scenario.name}: {calls} calls of {len(c.per_line[-1])} members, {len(futures)} runs, "
              f"{found_here} faults, {known_here} open", flush=True)
        runs, faults = runs + len(futures), faults + found_here
    return runs, faults


if __name__ == "__main__":
    sys.exit(main())
