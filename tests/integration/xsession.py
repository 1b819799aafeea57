"""A private X server with a window manager for the tests that run the real program.

Each session has a display number of its own, so tests can run side by side; both processes are
ended by their ids however the test ends.
"""
import os
import select
import subprocess
import tempfile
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
    """Xvfb 1280x1024x24 and openbox; `env` is the environment to start programs in."""

    def __init__(self, width=1280, height=1024):
        self.size = f"{width}x{height}x24"
        self.xvfb = self.wm = None
        self.env = dict(os.environ)

    def _start_server(self, candidate):
        """Starts Xvfb on :candidate; returns the display number once it serves, or None."""
        read_end, write_end = os.pipe()
        self.server_log = tempfile.TemporaryFile(mode="w+")
        self.xvfb = subprocess.Popen(
            ["Xvfb", f":{candidate}", "-displayfd", str(write_end), "-screen", "0", self.size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=self.server_log)
        os.close(write_end)
        # It writes the number and then a newline once it accepts clients, and ends at once if the
        # number is taken. The newline has to be read too: a server whose pipe is closed before it
        # has written it ends with a fatal error.
        text = b""
        deadline = time.monotonic() + 30
        try:
            while not text.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], 0.5)
                if ready:
                    chunk = os.read(read_end, 32)
                    if not chunk:
                        break
                    text += chunk
        finally:
            os.close(read_end)
        number = text.decode().strip() if text.endswith(b"\n") else ""
        if not number:
            end(self.xvfb)
            self.xvfb = None
        return number or None

    def __enter__(self):
        # Display numbers far from the ones people and scripts name by habit (:0, :1, :99), so that
        # no stray client of someone else's lands on this server; the server's lock decides.
        number = None
        for attempt in range(40):
            number = self._start_server(300 + (os.getpid() * 31 + attempt * 977) % 30000)
            if number:
                break
        if not number:
            raise RuntimeError("no Xvfb could be started on a free display")
        self.env["DISPLAY"] = ":" + number
        self.wm_log = tempfile.TemporaryFile(mode="w+")
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=self.wm_log, stderr=self.wm_log)
        # openbox is ready once it has claimed the screen's window-manager selection.
        def managed():
            if self.wm.poll() is not None:
                self.wm_log.seek(0)
                self.server_log.seek(0)
                server = "running" if self.xvfb.poll() is None else \
                    f"ended with code {self.xvfb.returncode}: {self.server_log.read().strip()}"
                raise RuntimeError(f"openbox ended with code {self.wm.returncode} on {self.env['DISPLAY']} "
                                   f"(Xvfb {server}): {self.wm_log.read().strip()}")
            return "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])

        try:
            poll(managed, 30, what="openbox to manage the screen")
            # The first key typed through XTEST switches the server's keyboard to the XTEST device;
            # openbox then takes its key bindings anew, and a chord typed meanwhile (Alt+F4) would
            # reach the client instead. Type a harmless key now, before any program runs.
            self.run(["xdotool", "key", "shift"])
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        end(self.wm)
        end(self.xvfb)

    def run(self, argv):
        """Runs an X client to its end and returns its standard output ('' on failure)."""
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        return result.stdout if result.returncode == 0 else ""

    def visible_window(self, name):
        """The id of a mapped window whose title is exactly `name`, or None."""
        ids = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"]).split()
        return ids[0] if ids else None
