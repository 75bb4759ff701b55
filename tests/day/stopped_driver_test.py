#!/usr/bin/env python3
"""A driver of days stopped by a signal (a test's time-out, ^C, a closed
terminal) while its tracker runs: it ends at once with 128 + the signal,
and no program it started runs on, its trackers above all, which run until
told to quit.

  stopped_driver_test.py BUILD
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = None
# Seconds within which a stopped driver has ended what it started; only a
# failure waits that long.
GONE_WITHIN = 60
CASES = (
    ("write_sweep.py", ["--rule", "fail File Write from=1 times=1", "--jobs", "1"], signal.SIGTERM),
    ("day_test.py", ["--seeds", "1", "--minutes", "5", "--jobs", "1"], signal.SIGINT),
    ("write_sweep.py", ["--rule", "fail File Write from=1 times=1", "--jobs", "1"], signal.SIGHUP),
)


def started_below(folder):
    """{pid: program name} of the programs running with a system root at
    or below `folder`."""
    mark = os.path.join(folder, "").encode()
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                roots = [v for v in f.read().split(b"\0") if v.startswith(b"TALLYVANE_SYSROOT=")]
            name = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
        except OSError:
            continue  # ended meanwhile, or another user's
        if any(r[len(b"TALLYVANE_SYSROOT="):].startswith(mark) for r in roots):
            found[int(pid)] = name
    return found


class StoppedDriverTest(unittest.TestCase):
    def test_a_stopped_driver_leaves_no_program_running(self):
        for script, options, number in CASES:
            with self.subTest(script=script, signal=number.name):
                folder = tempfile.mkdtemp(prefix="tv-stopped-driver-")
                try:
                    self.stopped_while_tracking(script, options, number, os.path.join(folder, "runs"))
                finally:
                    for pid in started_below(folder):  # what a failing driver left
                        os.kill(pid, signal.SIGKILL)
                    shutil.rmtree(folder, ignore_errors=True)

    def stopped_while_tracking(self, script, options, number, runs):
        driver = subprocess.Popen([sys.executable, os.path.join(HERE, script), BUILD, "--keep", runs, *options],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while "tlwatch" not in started_below(runs).values():
                self.assertIsNone(driver.poll(), f"{script} ended before its tracker ran")
                time.sleep(0.05)
            driver.send_signal(number)
            status = driver.wait(timeout=GONE_WITHIN)
        except subprocess.TimeoutExpired:
            status = None  # it went on after the signal
        finally:
            if driver.poll() is None:
                driver.kill()
                driver.wait()
        give_up = time.monotonic() + GONE_WITHIN
        while started_below(runs) and time.monotonic() < give_up:
            time.sleep(0.05)
        self.assertEqual(started_below(runs), {}, "still running after the driver was stopped")
        self.assertEqual(status, 128 + number)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
