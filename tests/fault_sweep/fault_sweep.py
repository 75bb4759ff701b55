#!/usr/bin/env python3
"""Fails the calls an add-in makes into the mail program, and the writes on
disk of its session, one at a time.

For each scenario of scenarios.py: one clean run lists every call the
session makes and every step of its writes (outlook-host --calls: the
object model's members, and `File` and `Hive` with Open, Write, Sync, Close
and Rename); then one run per (member, k) fails the k-th call of that
member once (`fail <kind> <member> from=k times=1` as the script's first
line), or ends the program right after it has returned (`fail <kind>
<member> exit from=k`). Each run is followed by a clean session, as the
user's next day would be, and its outcome is compared with the clean run's
(see check below): every item and every registry value of the product
whole as the clean run left it, or, where the run told of a failure, as
the clean run left it before or after the line that failed, or before the
session; Mailsnap's records likewise, exactly. A dialog that told its
settings could not be saved must have stored nothing of them: the product's
registry values all as before the save, or all as the clean run stored them.
Scenarios with a dialog's save (`saved_at`) also have each registry write of
that save refused, the message answered and the session going on, and
refused twice in a row (`times=2`).

  fault_sweep.py BUILD [--long] [--jobs N] [--only SCENARIO] [--keep DIR]

BUILD is a configured build folder; the programs the sweep runs and
installs are built in it first, so that they are the checkout's. The short
form fails every member at its first call and a spread of later ones;
--long fails every (member, k). The exit status is 0 when every
run held, 1 when a run did not (each is printed with the lines that
reproduce it), 2 for a bad command line or a scenario whose clean run fails.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import scenarios  # noqa: E402
import started_programs  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MONDAY_18H = 1710180000  # 2024-03-11 18:00 UTC, the tracked day's evening
EXITED_BY_RULE = 3
SANITIZER = re.compile(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|AddressSanitizer")
LINE_FAILURE = re.compile(r"^(?:line (\d+)|(quit)): (.*)$", re.M)
SESSION_TIMEOUT = 120
# The short form fails one in this many of the later calls it could.
STRIDE = 12


# The programs a sweep runs, and those its installation copies from the
# build folder (each one the folder holds).
PROGRAMS = ("outlook-host", "tallyvane-setup", "msiexec", "reg", "Tallyvane", "Mailsnap", "tlwatch",
            "tlwatch-relaunch", "granularize", "uninstaller")


class Build:
    def __init__(self, folder, jobs):
        # Brought up to date with the checkout first: a build folder left
        # behind it holds an older add-in, whose calls are not the checkout's,
        # so its counts and its spread of runs would differ from another
        # checkout's of the same commit.
        made = subprocess.run(["cmake", "--build", folder, "-j", str(jobs), "--target", *PROGRAMS],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if made.returncode != 0:
            raise SystemExit(f"fault_sweep: the programs in {folder} cannot be brought up to date:\n{made.stdout}")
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


def play(build, root, script, day, calls=False):
    """Plays `script` in outlook-host; returns (exit status, stdout, stderr)."""
    path = os.path.join(root, "session.txt")
    with open(path, "w") as f:
        f.write(script)
    args = [build.host, "--script", path] + (["--calls"] if calls else [])
    try:
        done = started_programs.run(args, timeout=SESSION_TIMEOUT, cwd=root, env=environment(root, day), text=True,
                                    errors="replace")
    except subprocess.TimeoutExpired as e:
        return -1, e.stdout or "", (e.stderr or "") + "\n(the session did not end)"
    finally:
        # What the session started and left running (the tracker the add-in
        # starts after a change of granule size), so that no run leaves a
        # tracker behind.
        started_programs.end_started_programs(root)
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
    settle(started_programs.run([build.setup, "install", "--prefix", os.path.join(root, "programs")],
                                timeout=SESSION_TIMEOUT, env=env))
    os.rename(os.path.join(root, "programs"), os.path.join(folder, "programs"))
    os.symlink(os.path.join(folder, "programs"), os.path.join(root, "programs"))
    key = "HKCU\\Software\\hollowMeridian\\Tallyvane"
    values = dict(scenario.settings)
    values["ProjectXML"] = "".join(
        f"<project><name>{name}</name><subjrules>{rule}</subjrules><peoplerules></peoplerules>"
        "<notsubjrules></notsubjrules><precedence>2</precedence></project>|"
        for name, rule in scenario.projects)
    for name, value in values.items():
        settle(started_programs.run([build.reg, "add", key, "/v", name, "/d", value, "/f"], timeout=SESSION_TIMEOUT,
                                    env=env))
    # The other add-in is switched off, so that the calls counted are the
    # swept add-in's own.
    other = "Mailsnap.Connect" if scenario.addin == "Tallyvane" else "Tallyvane.Connect"
    settle(started_programs.run([build.reg, "add", f"HKCU\\Software\\Microsoft\\Office\\Outlook\\Addins\\{other}", "/v",
                                 "LoadBehavior", "/t", "REG_DWORD", "/d", "0", "/f"], timeout=SESSION_TIMEOUT, env=env))
    # In this order: the next day's file is the later written.
    for granules in (scenario.granules, scenario.next_granules):
        if granules:
            shutil.copy(os.path.join(SOURCE, granules), os.path.join(root, "tmp", "Tallyvane"))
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


# The mail folders, whose reports are compared as mails delivered.
MAIL_FOLDERS = ("Sent Items", "Drafts", "Outbox")
PRODUCT_KEY = "[HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane"
# The add-ins' trace logs: what they hold is not the user's.
TRACE_LOG = re.compile(r"^(WorkLogTrace|MailsnapLog)\d\.out$")
RECORDS = re.compile(r"^tracker_email\d{8}\.out$")
# A temporary file of the scripting file system (GetTempName), or of a
# writer that moves a new file into place.
TEMPORARY = re.compile(r"^(rad\w+\.tmp|\..*)$")
# The colour of a report's summary bar: it continues from the bars of the
# reports made before it since the add-in started, so a report that goes
# out in a later pass or session than the clean run's (it stayed due after
# a failure) has the same figures in other colours.
BAR_COLOUR = re.compile(r'(<div class="bar" style="[^"]*background:)#[0-9A-Fa-f]{6}')


def whole_items(store):
    """Every item outside the mail folders, whole: its folder, every field,
    every user property, recipient and attachment; keyed by folder, start
    and end, several items of one key sorted."""
    store.row_factory = sqlite3.Row
    items = {}
    for row in store.execute("SELECT f.name AS folder, i.* FROM items i JOIN folders f ON f.id = i.folder_id "
                             "WHERE f.name NOT IN (%s)" % ",".join("?" * len(MAIL_FOLDERS)), MAIL_FOLDERS):
        fields = tuple((name, row[name]) for name in row.keys() if name not in ("id", "folder_id"))
        fields += tuple(("property " + p["name"], p["type"], p["text_value"], p["real_value"]) for p in store.execute(
            "SELECT name, type, text_value, real_value FROM user_properties WHERE item_id = ? ORDER BY position",
            (row["id"],)))
        fields += tuple(("recipient", r["type"], r["name"], r["address"]) for r in store.execute(
            "SELECT type, name, address FROM recipients WHERE item_id = ? ORDER BY position", (row["id"],)))
        fields += tuple(("attachment", a["file_name"], a["data"]) for a in store.execute(
            "SELECT file_name, data FROM attachments WHERE item_id = ? ORDER BY position", (row["id"],)))
        items.setdefault((row["folder"], row["start_min"], row["end_min"]), []).append(fields)
    store.row_factory = None
    return {key: sorted(group) for key, group in items.items()}


def product_values(hive_text):
    """The values under the product's key and its subkeys, by key and name,
    each as its line of the hive file."""
    values, key = {}, None
    for line in hive_text.split("\n"):
        if line.startswith("["):
            key = line if line.startswith(PRODUCT_KEY) else None
        elif key and line and not line.startswith(";"):
            name = line[:line.index("=")] if "=" in line else line
            values[(key, name)] = line
    return values


def registry_values(root):
    """The product's registry values as the hive file of `root` holds them."""
    with open(os.path.join(root, "registry/HKCU.reg"), encoding="utf-8", errors="replace") as f:
        return product_values(f.read())


def outcome(root):
    """What a session leaves that the user or a third party relies on: the
    work log's activities, every item whole, the mails sent or kept in
    Drafts (a report kept there counts as delivered; its bars' colours are
    left out), the product's registry values (the report periods recorded
    among them), the report the session saved from the mail it showed,
    Mailsnap's records and the files in the data folder."""
    store = sqlite3.connect(os.path.join(root, "profiles/Default/store.sqlite"))
    activities = sorted(store.execute(
        "SELECT i.start_min, i.end_min FROM items i JOIN folders f ON f.id = i.folder_id "
        "WHERE f.name = 'Tallyvane'").fetchall())
    subjects = sorted(subject for subject, in store.execute(
        "SELECT i.subject FROM items i JOIN folders f ON f.id = i.folder_id WHERE f.name = 'Tallyvane'"))
    mails = sorted(
        (subject, folder, body, html and BAR_COLOUR.sub(r"\1#", html), tuple(store.execute(
            "SELECT address FROM recipients WHERE item_id = ? ORDER BY position", (item,)).fetchall()),
         tuple(store.execute("SELECT file_name, data FROM attachments WHERE item_id = ? ORDER BY position",
                             (item,)).fetchall()))
        for item, folder, subject, body, html in store.execute(
            "SELECT i.id, f.name, i.subject, i.body, i.html_body FROM items i JOIN folders f ON f.id = i.folder_id "
            "WHERE f.name IN ('Sent Items', 'Drafts') AND i.subject LIKE 'Tallyvane %'").fetchall())
    items = whole_items(store)
    store.close()
    values = registry_values(root)
    periods = sorted(line for line in values.values()
                     if re.match(r'^"(Daily|Weekly) Report (Period Sent|Pending)', line))
    shown = {}
    saved = os.path.join(root, "report")
    if os.path.isdir(saved):
        for name in sorted(os.listdir(saved)):
            with open(os.path.join(saved, name), "rb") as f:
                shown[name] = f.read()
    data = os.path.join(root, "tmp", "Tallyvane")
    files = sorted(name for name in os.listdir(data) if not TRACE_LOG.match(name)) if os.path.isdir(data) else []
    records = []
    for name in files:
        if RECORDS.match(name):
            with open(os.path.join(data, name), "rb") as f:
                records += [(name, line) for line in f.read().split(b"\r\n") if line]
    return {"activities": activities, "items": items, "subjects": subjects, "mails": mails, "values": values,
            "periods": periods, "shown": shown, "records": records, "files": files}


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


def lines_left_as(scenario, run, exit_line):
    """The lines of the session (counted from 1, without the rule; 0 for
    none) after which the clean run left what `run` may leave: each item,
    each registry value written whole as the user's steps up to one of them
    left it. A run that failed at no line told nothing: only the whole
    session's outcome. One that failed at a line stopped there, its step
    done or not (a command held by `at` or `later` runs at the line after
    its own); or, the user told, nothing of the session stands (an edit
    kept in its window, which closed with the program unsaved). An ended
    process, as of the line it ended in or the one before. A failure in the
    shut-down, or in the checks after the session, counts as at its last
    line."""
    count = len(session_lines(scenario))
    if exit_line is not None:
        return range(exit_line - 1, exit_line + 1)
    if run.failed_line is None:
        return range(count, count + 1)
    line = min(run.failed_line - 1, count)
    held = re.match(r"(at|later) ", session_lines(scenario)[line - 1])
    return sorted({0, *range(line - 1, min(line + 1, count) + 1 if held else line + 1)})


# What a dialog tells when its settings could not be stored.
SETTINGS_NOT_SAVED = re.compile(r"The (project settings|report settings|tracking period) could not be saved\.")


def told_unsaved_at(scenario, run):
    """The line (from 1) of the save whose dialog told the user its settings
    could not be saved: the line that failed with the message, else (the
    message answered) the scenario's `saved_at`; None when none told so."""
    if SETTINGS_NOT_SAVED.search(run.failure):
        return min(run.failed_line - (1 if run.rule else 0), len(session_lines(scenario)))
    if scenario.saved_at and SETTINGS_NOT_SAVED.search(run.out):
        return scenario.saved_at
    return None


def part_of_an_edit(got, before, after):
    """The names of the values `got` holds as `after` and of those it holds
    as `before`, among those that differ between the two; None when it holds
    all of them as one of the two."""
    changed = {key for key in set(before) | set(after) if before.get(key) != after.get(key)}
    kept = sorted(key[1] for key in changed if got.get(key) == after.get(key))
    left = sorted(key[1] for key in changed if got.get(key) == before.get(key))
    return None if len(kept) == len(changed) or len(left) == len(changed) else (kept, left)


def settings_told_unsaved_faults(counted, run, got, line):
    """When a dialog told the user at `line` that its settings could not be
    saved, the product's registry values after the next session are all as
    the clean run left them before that save, or all as it left them after
    it (the edit whole), and so are the values that the clean session
    changed as the session ended, which tlwatch reads before a next start
    mends them: no value of the edit stored without the others."""
    told = (SETTINGS_NOT_SAVED.search(run.failure) or SETTINGS_NOT_SAVED.search(run.out)).group(0)
    faults = []
    states = [counted.state_after(line - 1), counted.state_after(line), counted.outcome]
    part = part_of_an_edit(got["values"], states[0]["values"], states[1]["values"])
    if part and not any(got["values"] == state["values"] for state in states):
        faults.append(f"told \"{told}\" at line {line}, yet the registry holds part of the edit: {part[0]} "
                      f"stored, {part[1]} as before")
    part = part_of_an_edit(run.values_at_end, counted.values_before, counted.values_at_end)
    if part:
        faults.append(f"told \"{told}\" at line {line}, yet as the session ended the registry held part of its "
                      f"changes: {part[0]} stored, {part[1]} as before")
    return faults


# What an assignment tells of the activities it could not change.
LEFT_AS_THEY_WERE = "They were left as they were"


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def without_rules_of_unassigned(got, state, before, key):
    """The registry value `key` of `state` less the keyword rules it learned
    from activities `got` holds unassigned: a document's activity given a
    project teaches its project the quoted subject, and one that the user
    was told was left as it was teaches nothing. A rule held `before` the
    session (typed by the user or learned earlier) is no such rule, nor is
    one of a subject that `got` holds assigned on another activity."""
    line, held = state["values"][key], before["values"].get(key) or ""
    assigned = {subject.split("] ", 1)[1] for subject in got["subjects"] if subject.startswith("[") and "] " in subject}
    for subject in set(got["subjects"]) - set(state["subjects"]) - assigned:
        rule = xml_text(f'"{subject}"')
        if rule not in held:
            line = line.replace("," + rule, "").replace(rule + ",", "").replace(rule, "")
    return line


def whole_faults(got, states, ended, before=None):
    """What `got` holds that none of `states` (outcomes of the clean run
    after some line) left so: an item or a registry value neither as one of
    them left it nor missing where one of them had none (the keyword rules
    learned in the session from activities the run told it left unassigned
    aside, when `before`, the state before the session, is given);
    Mailsnap's records other than one state's, line for line (a record
    left out may cost the next one too, a repeat of the one before it then
    dropped as a duplicate; a folder pair missing or added is another
    record); a temporary file left in the data folder by a process not
    `ended` (one ended cannot remove its own)."""
    faults = []
    for key in sorted(set(got["items"]).union(*(s["items"] for s in states)), key=repr):
        group = got["items"].get(key, [])
        options = [s["items"].get(key, []) for s in states]
        if len(group) not in {len(o) for o in options} or any(all(item not in o for o in options) for item in group):
            faults.append(f"item {key} is {describe_item(group, options[-1])}")
    for key in sorted(set(got["values"]).union(*(s["values"] for s in states))):
        value = got["values"].get(key)
        if before is not None and value is not None and any(
                s["values"].get(key) is not None and value == without_rules_of_unassigned(got, s, before, key)
                for s in states):
            continue
        if value not in [s["values"].get(key) for s in states]:
            faults.append(f"registry value {key[1]} is {got['values'].get(key)} for {states[-1]['values'].get(key)}")
    if all(got["records"] != s["records"] for s in states):
        faults.append(f"Mailsnap's records differ: {describe(states[-1]['records'], got['records'])}")
    left = [name for name in got["files"]
            if not ended and TEMPORARY.match(name) and all(name not in s["files"] for s in states)]
    if left:
        faults.append(f"temporary files left in the data folder: {left}")
    return faults


def describe_item(group, clean):
    """The fields in which an item differs from the clean run's: those it
    holds otherwise, and those it lacks."""
    if len(group) != len(clean):
        return f"{len(group)} items for {len(clean)}"

    def differences(item, want):
        had = {field[0] for field in item}
        return ([f"{field[0]} {field[1:]} for {dict((f[0], f[1:]) for f in want).get(field[0])}"
                 for field in item if field not in want] +
                [f"without {field[0]} {field[1:]}" for field in want if field[0] not in had])
    return "; ".join(", ".join(differences(item, want)) for item, want in zip(group, clean) if item != want)


def states_left_as(counted, run, exit_line):
    return [counted.state_after(line) for line in lines_left_as(counted.scenario, run, exit_line)]


def reports_faults(got, state, displayed):
    """How the mails delivered and the report periods recorded differ from
    a state's. A report that could not be shown is kept in Drafts; a mail
    that could not be sent is kept there too, or shown to the user (those
    `displayed`), and counts as delivered."""
    def delivered(mails):
        return sorted(m[:1] + m[2:] for m in mails if m[0] not in displayed and (
            m[1] == "Sent Items" or not any(n.startswith(m[0] + ".") for n in state["shown"])))
    faults = []
    if delivered(got["mails"]) != delivered(state["mails"]):
        wanted, had = [m[:2] for m in state["mails"]], [m[:2] for m in got["mails"]]
        faults.append("the mails sent or kept differ: " + (describe(wanted, had) if wanted != had else
                                                           f"in their text, recipients or attachments: {had}"))
    if got["periods"] != state["periods"]:
        faults.append(f"the report periods recorded differ: {got['periods']} for {state['periods']}")
    return faults


def check(counted, run, root, after, exit_line, checks_from):
    """What must hold after a faulted run; returns the faults found."""
    scenario, clean = counted.scenario, counted.outcome
    exit_form = exit_line is not None
    faults = []
    text = run.out + run.err
    if run.code < 0 or run.code > 128 or run.code == 86 or SANITIZER.search(text):
        report = SANITIZER.search(text)
        said = text[report.start():].split("\n")[0] if report else ""
        faults.append(f"ended by a signal or a sanitizer report (exit {run.code}) {said}")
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
    displayed = set(re.findall(r'^displayed "(.*)"', run.out, re.M))
    told_at = None if exit_form else told_unsaved_at(scenario, run)
    if got["activities"] != clean["activities"]:
        faults.append(f"the work log differs: {describe(clean['activities'], got['activities'])}")
    elif whole_faults(got, [clean], exit_form):
        # Only now are the states of the lines the run may have stopped at
        # played: most runs leave all as the clean run does. A save told
        # unsaved may have left all as before it.
        before = counted.state_after(0) if LEFT_AS_THEY_WERE in text else None
        states = states_left_as(counted, run, exit_line) + ([counted.state_after(told_at - 1)] if told_at else [])
        faults += whole_faults(got, states, exit_form, before)
    # The reports go out whole or not at all: as the clean run sent them,
    # or as it did when stopped at a line the run may have stopped at.
    sent = reports_faults(got, clean, displayed)
    if sent and all(reports_faults(got, state, displayed) for state in states_left_as(counted, run, exit_line)):
        faults += sent
    if got["shown"] and not shown_as_clean(got["shown"], clean["shown"]):
        faults.append(f"the report shown differs: {sorted(got['shown'])} for {sorted(clean['shown'])}")
    if told_at:
        faults += settings_told_unsaved_faults(counted, run, got, told_at)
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


# The registry's writes, refused whole by failing the move of the new hive
# file into place.
HIVE_WRITE = ("Hive", "Rename")


def refusals_of_the_save(scenario, per_line, long_form, chosen):
    """The (k, times) of the registry writes a scenario with a dialog's save
    refuses: the save's own writes each once (where the spread of `chosen`
    (kind, member, k) does not already) and twice in a row; in the long
    form every registry write of the session twice in a row."""
    if not scenario.saved_at:
        return []
    counts = [line.get(HIVE_WRITE, 0) for line in per_line]
    first = counts[scenario.saved_at - 2] + 1 if scenario.saved_at > 1 else 1
    saved = range(first, counts[scenario.saved_at - 1] + 1)
    twice = range(1, counts[-1] + 1) if long_form else saved
    once = [] if long_form else [k for k in saved if (*HIVE_WRITE, k) not in chosen]
    return [(k, 1) for k in once] + [(k, 2) for k in twice]


def sweep_one(build, counted, rule, exit_form, pair):
    scenario = counted.scenario
    folder = tempfile.mkdtemp(dir=counted.folder)
    try:
        root = os.path.join(folder, "root")
        shutil.copytree(counted.template, root, symlinks=True)
        script, checks_from = swept_script(scenario, rule)
        run = Run(scenario, rule, *play(build, root, script, scenario.day))
        run.values_at_end = registry_values(root)
        after = play(build, root, scenario.after, scenario.day)
        return check(counted, run, root, after, counted.line_of_call(pair) if exit_form else None, checks_from + 1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Counted:
    """A scenario made ready: its system root, its clean run's outcome and
    the calls made up to the end of each line of its session."""

    def __init__(self, build, scenario, folder):
        self.build, self.scenario = build, scenario
        os.makedirs(folder)
        self.folder = folder
        self.template = prepare(build, scenario, folder)
        clean_root = os.path.join(folder, "clean")
        shutil.copytree(self.template, clean_root, symlinks=True)
        code, out, err = play(build, clean_root, counting_script(scenario), scenario.day,
                              calls=not scenario.checks)
        # The registry as the session found it and as it left it, before
        # the next session's start.
        self.values_before = registry_values(self.template)
        self.values_at_end = registry_values(clean_root)
        after = play(build, clean_root, scenario.after, scenario.day)
        if code != 0 or after[0] != 0:
            raise SystemExit(f"fault_sweep: {scenario.name}: the clean run failed:\n{err}{after[2]}")
        self.outcome = outcome(clean_root)
        self.per_line = calls_per_line(out, scenario)
        # The outcomes of the session stopped after each line, as asked.
        self.states = {len(session_lines(scenario)): self.outcome}
        self.states_lock, self.line_locks = threading.Lock(), {}

    def line_of_call(self, pair):
        """The line of the session (from 1) that made the k-th call of a
        member; the shut-down's calls count as the last line's."""
        kind, member, k = pair
        return next(i + 1 for i, counts in enumerate(self.per_line) if counts.get((kind, member), 0) >= k)

    def state_after(self, line):
        """The outcome of the clean session stopped after `line` of its
        lines, followed by the next session; played once, when first asked."""
        with self.states_lock:
            lock = self.line_locks.setdefault(line, threading.Lock())
        with lock:
            if line not in self.states:
                self.states[line] = self.play_part(line)
            return self.states[line]

    def play_part(self, line):
        folder = tempfile.mkdtemp(dir=self.folder)
        try:
            root = os.path.join(folder, "root")
            shutil.copytree(self.template, root, symlinks=True)
            # A part of the session may stop where the whole would not (a
            # dialog left open): only what it leaves counts.
            play(self.build, root, "".join(line + "\n" for line in session_lines(self.scenario)[:line]),
                 self.scenario.day)
            play(self.build, root, self.scenario.after, self.scenario.day)
            return outcome(root)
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
    build = Build(os.path.abspath(args.build), args.jobs)
    table = [s for s in scenarios.TABLE
             if (s.name == args.only if args.only else args.long or not s.long_only)]
    if not table:
        parser.error(f"no scenario {args.only}")
    work = args.keep or tempfile.mkdtemp(prefix="tv-fault-sweep-")
    os.makedirs(work, exist_ok=True)
    started = time.monotonic()
    # A sweep stopped (a test's time-out, ^C) leaves no program and no
    # folder behind.
    with started_programs.ended_with(work, keep=args.keep is not None):
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            counted = list(pool.map(lambda s: Counted(build, s, os.path.join(work, s.name)), table))
            runs, faults = sweep(build, counted, pool, args.long, args.list)
    print(f"fault sweep: {len(table)} scenarios, {runs} faulted runs, {faults} faults, "
          f"{time.monotonic() - started:.0f} s")
    return 1 if faults else 0


def sweep(build, counted, pool, long_form, list_only):
    """Plays every faulted run of the counted scenarios; prints each fault
    and each known one; returns (runs, faults not known)."""
    taken, planned = set(), []
    for c in counted:
        jobs = []
        chosen = calls_to_fail(c.scenario, c.per_line, long_form, taken)
        for kind, member, k, with_exit in chosen:
            jobs.append((f"fail {kind} {member} from={k} times=1", False, (kind, member, k)))
            if c.scenario.exit_form and with_exit:
                jobs.append((f"fail {kind} {member} exit from={k}", True, (kind, member, k)))
        for k, times in refusals_of_the_save(c.scenario, c.per_line, long_form, {call[:3] for call in chosen}):
            jobs.append((f"fail {' '.join(HIVE_WRITE)} from={k} times={times}", False, (*HIVE_WRITE, k)))
        planned.append((c, jobs))
    if list_only:
        for c, jobs in planned:
            print("\n".join(f"{c.scenario.name}: {rule}" for rule, _, _ in jobs))
        return sum(len(jobs) for _, jobs in planned), 0
    submitted = [(c, [(rule, pair, pool.submit(sweep_one, build, c, rule, exit_form, pair))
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
