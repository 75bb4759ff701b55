"""One run of a generated day in a system root of its own: the installed
tlwatch on a clock file that the scenario player moves, the work log entered
through outlook-host with the add-in from its registration.

A run plays the day's scenario piece by piece; at each of the day's stops it
does that stop's events. Every wait is for a condition: a window, a
program's end, the player's settled clock: every program on the desktop
has handled the clock's reading, the tracker's granularizer the pass due
by then too, after each step of a piece and after each tracker's start.
"""
import csv
import datetime
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import day_plan
import started_programs

PROGRAM_TIMEOUT = 120  # seconds a program may take before the run fails
PRODUCT_KEY = "HKCU\\Software\\hollowMeridian\\Tallyvane"
ADDINS_KEY = "HKCU\\Software\\Microsoft\\Office\\Outlook\\Addins\\"
# A granule file holds its header and whole granule lines, nothing else.
WHOLE_LINE = re.compile(rb"<header></header>|<slot>(?:(?!<slot>)[^\x00\r\n])*</slot>")
# The line of no length before a granule sampled again after a set-back.
NO_LENGTH_LINE = re.compile(rb"<slot><StartTime>(\d+)</StartTime><EndTime>\1</EndTime></slot>")
IMPORT_SCRIPT = "start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n"
# An import, then the day's report by project made through the menu and its
# dialog, its mail with the CSV saved to {saved}, and the work log it was
# made of.
REPORT_SCRIPT = ("start\nexplorer folder Tallyvane\nclick \"Create &Reports...\"\n"
                 "dialog pick SingleReportTypeCombo Project\ndialog click Command1\noutbox save '{saved}'\n"
                 "dump Tallyvane\nquit\n")
# The calls of an import after which a killed import ends: an item's save,
# a new item, a save of several together (the bookkeeping with the items).
HOST_KILL_MEMBERS = ("AppointmentItem Save", "Items Add", "MAPIFolder SaveTogether")


class RunFailed(Exception):
    pass


class ShellStarted:
    """A tracker the settings dialog had the shell start: not our child, so
    it is watched by its process id, which names it as long as it runs."""

    def __init__(self, pid, program):
        self.pid, self.program = pid, program

    def poll(self):
        # Once it has ended the id may name another program.
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                running = f.read().rsplit(")", 1)[1].split()[0] != "Z"
            return None if running and os.readlink(f"/proc/{self.pid}/exe") == self.program else 0
        except OSError:
            return 0

    def wait(self, timeout):
        # Its starter reaps it; the process's end is the condition waited for.
        give_up = time.monotonic() + timeout
        while self.poll() is None:
            if time.monotonic() > give_up:
                raise subprocess.TimeoutExpired("tlwatch", timeout)
            time.sleep(0.01)
        return 0

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Build:
    def __init__(self, folder):
        folder = os.path.abspath(folder)
        self.host = os.path.join(folder, "platform/host/outlook-host")
        self.setup = os.path.join(folder, "platform/setup/tallyvane-setup")
        self.reg = os.path.join(folder, "platform/win/tools/reg/reg")
        self.scenario = os.path.join(folder, "platform/win/tools/scenario/tallyvane-scenario")
        self.granularize = os.path.join(folder, "granularize/granularize")
        for program in (self.host, self.setup, self.reg, self.scenario, self.granularize):
            if not os.access(program, os.X_OK):
                raise SystemExit(f"day_test: {program} is not built")


class Run:
    """A system root with the product installed, for one run of a day."""

    def __init__(self, build, day, folder):
        self.build, self.day, self.folder = build, day, folder
        self.root = os.path.join(folder, "root")
        self.data = os.path.join(self.root, "tmp", "Tallyvane")
        self.clock = os.path.join(self.root, "clock")
        self.tracker = None
        self.log = []  # what the run did, for the report of a failure
        self.problems = []  # what the day's own checks found during the run
        self.counts = {}  # imports, programs killed, trackers started again
        self.granule, self.slots = day.granule, day.slots
        # The programs' sockets, in a short folder of the run's own that goes
        # with it.
        self.sockets = tempfile.mkdtemp(prefix="tv-day-")
        try:
            self.install()
        except BaseException:
            self.end()
            raise

    def install(self):
        """The product installed, and the settings the day starts with."""
        os.makedirs(self.data)
        self.program(self.build.setup, "install")
        self.set_value("Granule Size", str(self.granule))
        self.set_value("Slots Per Granule", str(self.slots))
        # Where the tracker finds Outlook, to tell its windows.
        self.program(self.build.reg, "add", "HKLM\\Software\\Microsoft\\Office\\11.0\\Outlook\\InstallRoot", "/v",
                     "Path", "/d", "C:\\Program Files\\Microsoft Office\\OFFICE11\\", "/f")
        self.load_addins(tallyvane=True)
        self.tlwatch = os.path.join(self.root, "Program Files", "Tallyvane", "tlwatch")

    def environment(self, clock=None, zone=None):
        env = dict(os.environ)
        env.update(TALLYVANE_SYSROOT=self.root, TMP=os.path.join(self.root, "tmp"),
                   TMPDIR=os.path.join(self.root, "tmp"), XDG_RUNTIME_DIR=self.sockets, TZ=zone or self.day.zone,
                   TALLYVANE_CLOCK=clock or f"file:{self.clock}")
        return env

    def program(self, *args, ok=(0,), clock=None, zone=None, cwd=None):
        done = started_programs.run(args, env=self.environment(clock, zone), cwd=cwd or self.root, text=True,
                                    errors="replace", timeout=PROGRAM_TIMEOUT)
        if done.returncode not in ok:
            raise RunFailed(f"{' '.join(args)} exited {done.returncode}:\n{done.stdout}{done.stderr}")
        return done

    def load_addins(self, tallyvane):
        """Tallyvane for an import, Mailsnap alone for a mail read: a mail's
        session imports nothing."""
        for name, on in (("Tallyvane.Connect", tallyvane), ("Mailsnap.Connect", not tallyvane)):
            self.program(self.build.reg, "add", ADDINS_KEY + name, "/v", "LoadBehavior", "/t", "REG_DWORD", "/d",
                         "3" if on else "0", "/f")

    def set_value(self, name, value):
        self.program(self.build.reg, "add", PRODUCT_KEY, "/v", name, "/d", value, "/f")

    # The tracker.

    def start_tracker(self):
        self.count("trackers started")
        self.tracker = self.new_tracker()
        self.wait_tray()
        self.settle()

    def relaunch_tracker(self):
        """A new copy started while the tracker runs, as the settings dialog
        starts one: it asks the old copy to close."""
        self.count("trackers started beside the old")
        old, self.tracker = self.tracker, self.new_tracker()
        try:
            old.wait(timeout=PROGRAM_TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(old.pid, signal.SIGKILL)
            old.wait()
            raise RunFailed("the old tlwatch did not end when a new one started")
        self.wait_tray()
        self.settle()

    def new_tracker(self):
        return self.tracker_process(self.environment())

    def tracker_process(self, env):
        """The installed tlwatch started with `env`, in a process group of
        its own, which a kill ends with whatever it started."""
        return started_programs.start([self.tlwatch], env=env, cwd=self.root, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)

    def wait_tray(self):
        self.program(self.build.scenario, "wait-window", "TallyvaneSysTrayIcon", "Tallyvane Activity Tracker",
                     "--timeout-ms", str(PROGRAM_TIMEOUT * 1000))

    def settle(self):
        """Waits until the clock's reading is handled: by a tracker just
        started, its first granularizer pass, which the next event (an
        import, a setting, the play going on) must find done."""
        self.program(self.build.scenario, "settle", "--clock-file", self.clock, "--timeout-ms",
                     str(PROGRAM_TIMEOUT * 1000), zone="UTC")

    def quit_tracker(self):
        """Ends the tracker as the user or a new copy does ("tlwatch -q",
        whose own waits pass in a moment on a fast clock), and waits for its
        end, after its last granules are written: whole lines only."""
        self.program(self.tlwatch, "-q", clock="scaled:1000")
        self.wait_tracker()
        self.check_whole_lines()

    def kill_tracker(self):
        self.count("trackers killed")
        self.stop_tracker()
        self.wait_tracker()

    def stop_tracker(self):
        """SIGKILL to the tracker: to its own process group when it is our
        child, to itself when the shell started it in its starter's group."""
        if isinstance(self.tracker, ShellStarted):
            self.tracker.kill()
        else:
            os.killpg(self.tracker.pid, signal.SIGKILL)

    def wait_tracker(self):
        try:
            self.tracker.wait(timeout=PROGRAM_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.stop_tracker()
            self.tracker.wait(timeout=PROGRAM_TIMEOUT)
            raise RunFailed("tlwatch did not end")

    def end(self):
        """Ends whatever the run left running, and removes its sockets."""
        if self.tracker is not None and self.tracker.poll() is None:
            self.stop_tracker()
            self.tracker.wait(timeout=PROGRAM_TIMEOUT)
        shutil.rmtree(self.sockets, ignore_errors=True)

    def change_period_in_dialog(self, seconds):
        """The tracking period picked in the settings dialog: the dialog
        imports, stores the value and has the shell start a new tracker,
        which asks the running one to close."""
        old = self.tracker
        self.count("imports")
        self.count("trackers started by the settings dialog")
        self.session(f'start\nexplorer folder Tallyvane\nclick "Se&ttings..."\n'
                     f'dialog pick GranuleSizeCombo "{seconds // 60} minutes"\ndialog click SaveandCloseButton\nquit\n')
        self.wait_tracker()
        self.tracker = ShellStarted(self.find_new_tracker(old.pid), os.path.realpath(self.tlwatch))
        self.wait_tray()
        self.settle()

    def find_new_tracker(self, old):
        """The process id of the run's own installed tlwatch other than `old`,
        waiting for it to show."""
        program = os.path.realpath(self.tlwatch)
        give_up = time.monotonic() + PROGRAM_TIMEOUT
        while time.monotonic() < give_up:
            for entry in os.listdir("/proc"):
                if entry.isdigit() and int(entry) != old:
                    try:
                        if os.readlink(f"/proc/{entry}/exe") == program:
                            return int(entry)
                    except OSError:
                        continue
            time.sleep(0.01)
        raise RunFailed("the settings dialog started no tlwatch")

    # The desktop's time.

    def write_piece(self, first, last):
        path = os.path.join(self.folder, f"piece-{first}.scn")
        with open(path, "w") as f:
            f.write(day_plan.scenario_text(self.day, first, last))
        return path

    def next_morning(self):
        """The clock moved on to the morning after the day, and the tracker
        started and ended there, as the user's next day begins: its start
        writes the granule that its end the night before kept back, and the
        new day's file it makes lets an import retire the day's."""
        last, morning = self.day.entries[-1][0], day_plan.morning_after(self.day)
        path = os.path.join(self.folder, "morning.scn")
        with open(path, "w") as f:
            f.write(f"day {day_plan.date_of(last)}\n"
                    f"{day_plan.stamp(last)} clock {day_plan.date_of(morning)} {day_plan.stamp(morning)}\n")
        self.program(self.build.scenario, "play", path, "--clock-file", self.clock, "--settle-ms",
                     str(PROGRAM_TIMEOUT * 1000), zone="UTC")
        self.start_tracker()
        self.quit_tracker()

    def play(self, first, last):
        """Plays entries [first, last): the scenario's times are UTC, the
        programs live in the day's zone."""
        self.program(self.build.scenario, "play", self.write_piece(first, last), "--clock-file", self.clock,
                     "--settle-ms", str(PROGRAM_TIMEOUT * 1000), zone="UTC")

    # The work log.

    def session(self, script, first_line=""):
        path = os.path.join(self.folder, "session.txt")
        with open(path, "w") as f:
            f.write(first_line + script)
        return self.program(self.build.host, "--script", path, ok=(0, 3) if first_line else (0,))

    def enter_work_log(self, first_line=""):
        """An import: the user enters the work log. Its dump, or None when
        the program was ended in the middle."""
        self.count("imports")
        done = self.session(IMPORT_SCRIPT, first_line)
        if done.returncode == 3:
            self.count("imports killed")
            return None
        return dump_items(done.stdout)

    def enter_work_log_and_report(self):
        """An import and the day's report made at once after it: the work log
        dumped, and the rows of the report's CSV file."""
        self.count("imports")
        self.count("reports")
        saved = os.path.join(self.folder, "report")
        shutil.rmtree(saved, ignore_errors=True)
        done = self.session(REPORT_SCRIPT.format(saved=saved))
        names = [n for n in os.listdir(saved) if n.endswith(".csv")] if os.path.isdir(saved) else []
        if len(names) != 1:
            raise RunFailed(f"the report made no CSV file:\n{done.stdout}")
        with open(os.path.join(saved, names[0]), newline="") as f:
            rows = list(csv.reader(f))
        return dump_items(done.stdout), rows[1:]

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def read_mail(self, subject, recipients):
        """The user selects a new mail in the Inbox: Mailsnap records it."""
        to = ";".join(f"Recipient Number {n:04} <recipient{n:04}@example.com>" for n in range(recipients))
        self.load_addins(tallyvane=False)
        self.session(f'mail deliver subject="{subject}" from="Ann Lee <ann@example.com>" to="{to}"\n'
                     f'start\nexplorer select "{subject}"\nquit\n')
        self.load_addins(tallyvane=True)
        self.count("mails read")

    def cut_import(self, rng):
        """An import while the tracker writes a granule: the tracker held
        still, its granule file cut inside the last granule for the import
        and made whole again before the tracker goes on, as if the import
        had read it a moment earlier."""
        path = self.granule_file()
        if path is None:
            return self.enter_work_log()
        os.kill(self.tracker.pid, signal.SIGSTOP)
        try:
            with open(path, "rb") as f:
                whole = f.read()
            last_start = granule_start(whole)
            cut = rng.randint(last_start, len(whole) - 1) if last_start < len(whole) else len(whole)
            os.truncate(path, cut)
            self.log.append(f"cut import at byte {cut} of {len(whole)}")
            self.count("imports")
            self.session(IMPORT_SCRIPT)
            with open(path, "r+b") as f:
                f.seek(cut)
                f.write(whole[cut:])
                f.truncate()
        finally:
            os.kill(self.tracker.pid, signal.SIGCONT)

    def granule_file(self):
        """The latest day's granule file, None before the tracker made one."""
        names = [n for n in os.listdir(self.data) if re.fullmatch(r"tracker_granules\d{8}\.out", n)]
        return os.path.join(self.data, sorted(names)[-1]) if names else None

    def granule_files(self):
        """{day: text} of the granule files, retired or not."""
        files = {}
        for name in os.listdir(self.data):
            day = re.fullmatch(r"tracker_granules(?:\(done\))?(\d{8})\.out", name)
            if day is not None:
                with open(os.path.join(self.data, name), "rb") as f:
                    files[day.group(1)] = f.read()
        return files

    def granule_lines(self):
        """(start, end, line) of the primary lines of the granule files: the
        lines that name an activity of their own, their times local
        datetimes on the day of their file."""
        lines = []
        for name in sorted(os.listdir(self.data)):
            day = re.fullmatch(r"tracker_granules(?:\(done\))?(\d{8})\.out", name)
            if day is None:
                continue
            midnight = datetime.datetime.strptime(day.group(1), "%Y%m%d")
            with open(os.path.join(self.data, name), errors="replace") as f:
                for line in f:
                    times = re.match(r"<slot><StartTime>(\d+)</StartTime><EndTime>(\d+)</EndTime>", line)
                    if times and "<Detail>1</Detail>" not in line:
                        lines.append((midnight + datetime.timedelta(seconds=int(times.group(1))),
                                      midnight + datetime.timedelta(seconds=int(times.group(2))), line.strip()))
        return lines

    def check_whole_lines(self):
        for name in os.listdir(self.data):
            if not name.startswith("tracker_granules"):
                continue
            with open(os.path.join(self.data, name), "rb") as f:
                text = f.read()
            lines = text.split(b"\n")
            if lines[-1] != b"":
                raise RunFailed(f"{name} ends inside a line: {lines[-1][:120]!r}")
            for number, line in enumerate(lines[:-1], 1):
                if not WHOLE_LINE.fullmatch(line):
                    raise RunFailed(f"{name}:{number} is not a whole line: {line[:160]!r}")


def granule_start(text):
    """Where the last granule of a granule file's text starts: its lines
    are the last ones that end where the last line ends (a continuation
    starts with its chain, but ends with its granule), after the line of no
    length that the granule follows when it was sampled again after the
    clock went back: written with it, that line may be cut too."""
    at, last = len(text), None
    for line in reversed(text[:-1].split(b"\n") if text.endswith(b"\n") else text.split(b"\n")):
        end = re.search(rb"<EndTime>(\d+)</EndTime>", line)
        if end is None:
            break
        if last is not None and end.group(1) != last:
            if NO_LENGTH_LINE.fullmatch(line):
                at -= len(line) + 1
            break
        last = end.group(1)
        at -= len(line) + 1
    return at


def dump_items(output):
    """The work log of a `dump Tallyvane`'s output: a line an item, sorted,
    its columns (parted by runs of blanks under the line naming them)
    joined by " | "."""
    lines = output.split("\n")
    first = next((i for i, line in enumerate(lines) if re.match(r"subject\s+start\s+end\s", line)), len(lines))
    items = []
    for line in lines[first + 1:]:
        if not line.strip():
            break
        items.append(" | ".join(re.split(r"\s{2,}", line.strip())))
    return sorted(items)
