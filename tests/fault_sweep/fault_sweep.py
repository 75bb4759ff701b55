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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenarios  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MONDAY_18H = 1710180000  # 2024-03-11 18:00 UTC, the tracked day's evening
EXITED_BY_RULE = 3
SANITIZER = re.compile(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|AddressSanitizer")
LINE_FAILURE = re.compile(r"^(?:line (\d+)|(quit)): (.*)$", re.M)
SESSION_TIMEOUT = 120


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
    env.update(TALLYVANE_SYSROOT=root, TMP=os.path.join(root, "tmp"), TZ="UTC",
               TALLYVANE_CLOCK=f"manual:{MONDAY_18H + day * 86400}")
    # A sanitizer report must not pass for a failed script line (both exit 1).
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "exitcode=86"]))
    env["UBSAN_OPTIONS"] = ":".join(filter(None, [env.get("UBSAN_OPTIONS"), "exitcode=86"]))
    return env


def play(build, root, script, day, calls=False):
    """Plays `script` in outlook-host; returns (exit status, stdout, stderr)."""
    path = os.path.join(root, "session.txt")
    with open(path, "w") as f:
        f.write(script)
    args = [build.host, "--script", path] + (["--calls"] if calls else [])
    try:
        done = subprocess.run(args, cwd=root, env=environment(root, day), capture_output=True, text=True,
                              errors="replace", timeout=SESSION_TIMEOUT)
    except subprocess.TimeoutExpired as e:
        return -1, e.stdout or "", (e.stderr or "") + "\n(the session did not end)"
    return done.returncode, done.stdout, done.stderr


def prepare(build, scenario, folder):
    """A system root with the installation and the scenario's day before the
    swept session: projects, settings, the tracked day, earlier sessions."""
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "tmp", "Tallyvane"))
    env = environment(root, 0)
    # The programs go beside the roots, so that copying a root copies its data only.
    subprocess.run([build.setup, "install", "--prefix", os.path.join(folder, "programs")], env=env, check=True,
                   capture_output=True)
    key = "HKCU\\Software\\hollowMeridian\\Tallyvane"
    values = dict(scenario.settings)
    values["ProjectXML"] = "".join(
        f"<project><name>{name}</name><subjrules>{rule}</subjrules><peoplerules></peoplerules>"
        "<notsubjrules></notsubjrules><precedence>2</precedence></project>|"
        for name, rule in scenario.projects)
    for name, value in values.items():
        subprocess.run([build.reg, "add", key, "/v", name, "/d", value, "/f"], env=env, check=True,
                       capture_output=True)
    # The other add-in is switched off, so that the calls counted are the
    # swept add-in's own.
    other = "Mailsnap.Connect" if scenario.addin == "Tallyvane" else "Tallyvane.Connect"
    subprocess.run([build.reg, "add", f"HKCU\\Software\\Microsoft\\Office\\Outlook\\Addins\\{other}", "/v",
                    "LoadBehavior", "/t", "REG_DWORD", "/d", "0", "/f"], env=env, check=True, capture_output=True)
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


def tally(out, before_checks):
    """The calls listed in `out`: the block of `calls` before the checks when
    the session has checks, else the --calls list at its end."""
    blocks, current = [], []
    for line in out.split("\n"):
        if line.startswith("call "):
            current.append(line)
        elif current:
            blocks.append(current)
            current = []
    if current:
        blocks.append(current)
    if not blocks:
        return {}
    chosen = blocks[0] if before_checks else blocks[-1]
    counts = {}
    for line in chosen:
        _, kind, member, n = line.split(" ")
        counts[(kind, member)] = int(n)
    return counts


def outcome(root):
    """What a session leaves that the user or a third party relies on: the
    work log's activities, the mails sent or kept in Drafts (a report kept
    there counts as delivered), the report periods recorded and the report
    the session saved from the mail it showed."""
    store = sqlite3.connect(os.path.join(root, "profiles/Default/store.sqlite"))
    activities = sorted(store.execute(
        "SELECT i.start_min, i.end_min FROM items i JOIN folders f ON f.id = i.folder_id "
        "WHERE f.name = 'Tallyvane'").fetchall())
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
    return {"activities": activities, "mails": mails, "periods": periods, "shown": shown}


def store_holds(root, text):
    store = sqlite3.connect(os.path.join(root, "profiles/Default/store.sqlite"))
    found = store.execute("SELECT count(*) FROM items WHERE subject LIKE ?", (f"%{text}%",)).fetchone()[0]
    found += store.execute("SELECT count(*) FROM user_properties WHERE text_value LIKE ?",
                           (f"%{text}%",)).fetchone()[0]
    store.close()
    return found > 0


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
    if got["shown"] and got["shown"] != clean["shown"]:
        faults.append(f"the report shown differs: {sorted(got['shown'])} for {sorted(clean['shown'])}")
    if got["periods"] != clean["periods"]:
        faults.append(f"the report periods recorded differ: {got['periods']} for {clean['periods']}")
    if scenario.edit and not exit_form:
        typed, line = scenario.edit
        reached = run.failed_line is None or run.failed_line > line + 1  # +1: the rule's own line
        if reached and not store_holds(root, typed):
            faults.append(f"the edit \"{typed}\" saved at line {line} is not in the store")
    return faults


def describe(expected, got):
    missing = [x for x in expected if x not in got or got.count(x) < expected.count(x)]
    extra = [x for x in got if x not in expected or got.count(x) > expected.count(x)]
    return f"missing {sorted(set(missing))}, extra or twice {sorted(set(extra))}"


def ks_to_fail(n, start_up, long_form, swept_start_ups):
    """Which calls of a member called n times, start_up of them while the
    host starts, are failed: all of them in the long form. The short form
    fails the member's first call after the start-up (its first call when
    the start-up makes them all) and the last one of a member called many
    times; a call of the start-up, which is much the
    same in every scenario, only once (`swept_start_ups` holds those taken)."""
    if long_form:
        return list(range(1, n + 1))
    first = start_up + 1 if start_up < n else 1
    ks = sorted({first} | ({n} if n - first >= 10 else set()))
    chosen = [k for k in ks if k > start_up or k not in swept_start_ups]
    swept_start_ups.update(k for k in chosen if k <= start_up)
    return chosen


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
    started = time.monotonic()
    runs = faults = known = 0
    try:
        swept_start_ups = {}
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for scenario in table:
                r, f, k = sweep_scenario(build, scenario, pool, args.long, os.path.join(work, scenario.name),
                                         swept_start_ups, args.list)
                runs, faults, known = runs + r, faults + f, known + k
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"fault sweep: {len(table)} scenarios, {runs} faulted runs, {faults} faults, {known} known, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if faults else 0


def sweep_scenario(build, scenario, pool, long_form, folder, swept_start_ups, list_only):
    os.makedirs(folder)
    template = prepare(build, scenario, folder)
    # The clean run: the calls to fail, and the outcome to compare with.
    clean_root = os.path.join(folder, "clean")
    shutil.copytree(template, clean_root, symlinks=True)
    script, checks_from = swept_script(scenario, None)
    clean = Run(scenario, None, *play(build, clean_root, script, scenario.day, calls=True))
    after = play(build, clean_root, scenario.after, scenario.day)
    if clean.code != 0 or after[0] != 0:
        raise SystemExit(f"fault_sweep: {scenario.name}: the clean run failed:\n{clean.err}{after[2]}")
    clean_outcome = outcome(clean_root)
    calls = tally(clean.out, bool(scenario.checks))
    # The calls of the start-up alone, which most scenarios share.
    start_up_root = os.path.join(folder, "start-up")
    shutil.copytree(template, start_up_root, symlinks=True)
    code, out, err = play(build, start_up_root, scenario.start_up + "calls\nfail clear\nquit\n", scenario.day)
    if code != 0:
        raise SystemExit(f"fault_sweep: {scenario.name}: the start-up failed:\n{err}")
    start_up = tally(out, True)
    jobs = []
    for (kind, member), n in sorted(calls.items()):
        ks = ks_to_fail(n, start_up.get((kind, member), 0), long_form,
                        swept_start_ups.setdefault((kind, member), set()))
        jobs += [(f"fail {kind} {member} from={k} times=1", False, (kind, member, k)) for k in ks]
        if scenario.exit_form:
            jobs += [(f"fail {kind} {member} exit from={k}", True, (kind, member, k)) for k in ks]
    if list_only:
        print("\n".join(f"{scenario.name}: {rule}" for rule, _, _ in jobs))
        jobs = []
    futures = [(rule, pair, pool.submit(sweep_one, build, scenario, template, rule, exit_form, clean_outcome,
                                        folder))
               for rule, exit_form, pair in jobs]
    faults = known = 0
    for rule, pair, future in futures:
        found = future.result()
        if not found:
            continue
        reason = scenario.known_reason(pair)
        if reason:
            known += 1
            continue
        faults += 1
        print(f"FAULT {scenario.name}: {rule}")
        for line in found:
            print(f"  {line}")
    print(f"{scenario.name}: {sum(calls.values())} calls of {len(calls)} members, {len(jobs)} runs, "
          f"{faults} faults, {known} known", flush=True)
    return len(jobs), faults, known


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    sys.exit(main())
