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
import sys
import tempfile
import time


def on_private_bus():
    """Runs this script again on a session bus of its own (dbus-run-session), with a runtime
    folder and a home of its own, so that nothing of the desktop it runs on (nor another test)
    answers, and the settings the AT-SPI bus and the screen reader keep (dconf) are new and left
    nowhere; the AT-SPI bus and registry are activated on that bus when asked for. Returns in the
    run on the private bus; the first run ends with the second's exit status."""
    if os.environ.get("TROCELO_PRIVATE_BUS") == "1":
        return
    runtime = tempfile.mkdtemp(prefix="trocelo-bus-")
    home = f"{runtime}/home"
    os.makedirs(home)
    env = dict(os.environ, TROCELO_PRIVATE_BUS="1", XDG_RUNTIME_DIR=runtime, HOME=home,
               XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CACHE_HOME=f"{home}/.cache")
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)
    code = subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:],
                           env=env)
    subprocess.call(["rm", "-rf", runtime])
    sys.exit(code)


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


def application_locale(pid):
    """What the program's AT-SPI application object answers to GetLocale, asked on the AT-SPI
    bus of the connection that process holds there. The program answers once it has handled what
    reached it on that bus before the question."""
    from gi.repository import Gio, GLib
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), 0, -1).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def ask(method, args=None):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
                             None, 0, -1).unpack()[0]
    for name in ask("ListNames"):
        if name.startswith(":") and ask("GetConnectionUnixProcessID", GLib.Variant("(s)", (name,))) == pid:
            return bus.call_sync(name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Application", "GetLocale",
                                 GLib.Variant("(u)", (0,)), None, 0, -1).unpack()[0]
    return None
