#!/usr/bin/env python3
"""A termination signal ends Kelvora with its lock files released, also while
a start-up dialog waits (before the main event loop runs) and for a second
signal. Usage: termination_test.py KELVORA DATA_DIR SAMPLE_LIST"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

kelvora, data, sample = sys.argv[1:4]


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def run(case, files, signals):
    with tempfile.TemporaryDirectory() as home:
        folder = os.path.join(home, "lists")
        os.makedirs(folder)
        listpath = os.path.join(folder, "primers.kpl")
        shutil.copy(sample, listpath)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_STATE_HOME=os.path.join(home, "state"), QT_QPA_PLATFORM="offscreen")
        process = subprocess.Popen([kelvora, listpath] + files, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for(lambda: len(os.listdir(folder)) > 1, 20):
                return f"{case}: the list was never locked"
            time.sleep(1.5)  # the start-up dialog (if any) is shown and waits
            if process.poll() is not None:
                return f"{case}: Kelvora ended before the signal ({process.returncode})"
            for s in signals:
                process.send_signal(s)
                time.sleep(0.2)
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                return f"{case}: Kelvora ignored {', '.join(s.name for s in signals)}"
            left = sorted(set(os.listdir(folder)) - {"primers.kpl"})
            if left:
                return f"{case}: lock files left behind: {left}"
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


records = os.path.join(data, "three_records.fasta")
cases = [
    ("SIGTERM while the record choice waits", [records], [signal.SIGTERM]),
    ("SIGINT while the record choice waits", [records], [signal.SIGINT]),
    ("SIGHUP while the record choice waits", [records], [signal.SIGHUP]),
    ("SIGTERM in the main loop", [], [signal.SIGTERM]),
    ("two signals in the main loop", [], [signal.SIGHUP, signal.SIGTERM]),
]
failures = [f for f in (run(*c) for c in cases) if f]
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
