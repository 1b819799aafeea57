# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""What the package checks share: one line per check, timed from the start, and the failures
kept for the exit code; a command run with its output captured as text."""
import subprocess
import sys
import time

failures = []
_started = time.monotonic()


def check(ok, message):
    print(f"{time.monotonic() - _started:6.1f}s " + ("ok      " if ok else "FAILED  ") + message, flush=True)
    if not ok:
        failures.append(message)
    return ok


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


def finish():
    """Says how the checks went and ends the script: exit code 1 when any failed."""
    # Last, where the end of a long output still shows them.
    for message in failures:
        print(f"FAILED  {message}")
    print(f"{len(failures)} failed" if failures else "all checks passed")
    sys.exit(1 if failures else 0)
