"""The programs a test driver starts, ended with the driver however it ends.

A driver plays its runs in system roots inside one folder of its own, and
every program started there carries its root in its environment
(TALLYVANE_SYSROOT), also one that a program of the run started in turn and
that outlived it (the tracker the add-in has the shell start). A tracker
runs until it is told to quit, so a driver stopped by a signal (a test's
time-out, ^C, a closed terminal) would leave its trackers running for good:
within `ended_with`, a stopped driver starts nothing more, ends every such
program and its own children, and removes its folder before it exits.

The programs are started through `start` or `run`, so that none is started
while the driver is being stopped.
"""
import contextlib
import os
import shutil
import signal
import subprocess
import threading

# Held while a program is started, and by the stop: a program is started
# whole (its own environment in place) before the stop looks for it, or
# not at all. Reentrant, as the stop runs on the main thread, which may be
# starting a program itself.
_starting = threading.RLock()
_stopping = False
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def start(args, **kwargs):
    """subprocess.Popen, refused (SystemExit) once the driver is stopping."""
    with _starting:
        if _stopping:
            raise SystemExit(1)
        return subprocess.Popen(args, **kwargs)


def run(args, timeout=None, **kwargs):
    """subprocess.run with its output captured, the program started by
    `start`; a program that outlives `timeout` is killed, and
    subprocess.TimeoutExpired carries what it had written."""
    process = start(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        raise subprocess.TimeoutExpired(args, timeout, out, err) from None
    return subprocess.CompletedProcess(args, process.returncode, out, err)


def end_started_programs(folder, with_children=False):
    """Ends every program started in a system root at or below `folder`,
    found by the root it was given, and with `with_children` every child of
    this process too (one started a moment ago may not show its own
    environment yet)."""
    folder = os.path.abspath(folder).encode()
    me = os.getpid()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                root = next((v[len(b"TALLYVANE_SYSROOT="):] for v in f.read().split(b"\0")
                             if v.startswith(b"TALLYVANE_SYSROOT=")), None)
            with open(f"/proc/{pid}/stat", "rb") as f:
                parent = int(f.read().rsplit(b")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue  # ended meanwhile, or another user's
        started_here = root is not None and (root == folder or root.startswith(folder + b"/"))
        if int(pid) != me and (started_here or (with_children and parent == me)):
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass


def _stop(folder, keep, number):
    global _stopping
    with _starting:
        _stopping = True
    end_started_programs(folder, with_children=True)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(128 + number)


@contextlib.contextmanager
def ended_with(folder, keep=False):
    """Within it, a signal of STOP_SIGNALS ends the driver at once, with the
    programs started below `folder`; leaving it ends what is still running
    there. `folder` is removed either way, unless `keep`."""
    for number in STOP_SIGNALS:
        signal.signal(number, lambda n, _: _stop(folder, keep, n))
    try:
        yield folder
    finally:
        end_started_programs(folder)
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
