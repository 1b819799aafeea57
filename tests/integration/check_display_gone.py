#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Takes the display away from the running program: its X server killed while the splash is up
and the program is in its wait, and ended while the story window is up. Each time the program
must end with exit code 1 and one line on standard error that says so, and build nothing on the
dead connection (which Qt would tell in lines of its own).

usage: check_display_gone.py PROGRAM

Starts an X server of its own for each run (Xvfb, no window manager), since the server is what
goes; X clients (xdotool) see the windows, each in a process of its own.
"""
import os
import random
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish  # noqa: E402
from xsession import end, poll  # noqa: E402

program_path = sys.argv[1]
RUNS = 10
BOUND = 60
GONE = "trocelo: the display went away"


def start_server():
    """Xvfb on a free display number of its own, far from the low ones other servers may hold;
    returns the process and the display's name."""
    for candidate in random.sample(range(2000, 60000), 20):
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{candidate}", "-displayfd", str(write), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                                  pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as told:
            number = told.readline().strip()
        if not number:  # that number was taken: the server ended
            server.wait()
            continue
        display = f":{number}"
        # Ready once it answers a client of its own. (Without -noreset the server would reset as
        # that client leaves, and refuse the program if it came in the middle of the reset.)
        poll(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                                    capture_output=True).returncode == 0, BOUND, interval=0.01,
             what=f"Xvfb on {display}")
        return server, display
    raise RuntimeError("no free display number for Xvfb")


def visible(display, name):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                            env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return result.returncode == 0 and result.stdout.strip() != ""


def one_run(when, number):
    """Starts the program, takes the display away `when` ("wait" or "story"), and returns the
    program's exit code and what it wrote on standard error."""
    server, display = start_server()
    runtime = tempfile.mkdtemp(prefix="trocelo-gone-")
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1")
    errors = open(f"{runtime}/stderr", "w+")
    program = subprocess.Popen([program_path], env=env, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        if when == "wait":
            # Held where it stands once the splash is on the screen (it is in its wait then, or
            # about to be), so that the server goes while the program is not serving events.
            poll(lambda: program.poll() is not None or visible(display, "SplashForm"), BOUND, interval=0.005,
                 what="the splash window")
            program.send_signal(signal.SIGSTOP)
            story_up = visible(display, "FormTrocelo")
            server.kill()
            server.wait()
            program.send_signal(signal.SIGCONT)
            check(not story_up, f"run {number}: the display went with the splash up, before the story window")
        else:
            poll(lambda: program.poll() is not None or visible(display, "FormTrocelo"), BOUND,
                 what="the story window")
            server.terminate()
            server.wait()
        code = program.wait(timeout=BOUND)
    finally:
        end(program)
        end(server)
    errors.seek(0)
    said = errors.read()
    errors.close()
    subprocess.call(["rm", "-rf", runtime])
    return code, said


for when, what in (("wait", "during the wait"), ("story", "with the story window up")):
    for number in range(1, RUNS + 1):
        code, said = one_run(when, number)
        check(code == 1, f"{what}, run {number}: exit code 1 ({code})")
        check(said == GONE + "\n", f"{what}, run {number}: one line on standard error, {GONE!r} ({said!r})")

finish()
