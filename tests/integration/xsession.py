# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""The private desktop the checks that run the real program meet it on.

The desktop itself (Xvfb, the window manager, waiting until it manages the screen) is started by
with-desktop, the launcher built from the same code as the desktop tests' own; run a check as

    build/tests/support/with-desktop [--wm NAME] -- python3 check_....py ...

(ctest does). This module only finds that desktop and talks to it with the X clients.
"""
import os
import subprocess
import time


def poll(condition, timeout, interval=0.1, what="condition"):
    """Calls condition() until it returns something true, at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(interval)


def end(process, grace=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XSession:
    """The desktop with-desktop started for this process; `env` is the environment to start
    programs in. Refuses to run anywhere else (the user's own desktop, say)."""

    def __init__(self):
        self.env = dict(os.environ)

    def __enter__(self):
        display = self.env.get("TROCELO_DESKTOP_DISPLAY")
        if not display or self.env.get("DISPLAY") != display:
            raise RuntimeError("no private desktop: run this under with-desktop (see tests/integration/xsession.py)")
        return self

    def __exit__(self, *exc):
        pass

    def run(self, argv):
        """Runs an X client to its end and returns its standard output ('' on failure)."""
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        return result.stdout if result.returncode == 0 else ""

    def visible_window(self, name):
        """The id of a mapped window whose title is exactly `name`, or None."""
        ids = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"]).split()
        return ids[0] if ids else None
