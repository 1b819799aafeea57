#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Plays the story with the keyboard alone while Debian's Orca screen reader listens, and
compares what Orca speaks with the program's own lines.

usage: with-desktop -- check_screen_reader.py PROGRAM STORY_RULES_HEADER

Runs on a private session bus with the AT-SPI bus and registry it activates, and Orca with its
default settings in a home folder of its own. What Orca speaks is read from its debug output, the
"SPEECH OUTPUT" lines (what it hands to speech-dispatcher, which has no sound device here), which
it writes to a terminal of ours so that each line arrives as it is written. The program is started after Orca, as a
user of a screen reader starts it, without QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
"""
import os
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures, finish  # noqa: E402
from xsession import XSession, end, on_private_bus, poll  # noqa: E402

on_private_bus()

program_path, rules_header = sys.argv[1], sys.argv[2]
# The busy wait of the splash comes first; the story window shows after it.
STORY_BOUND = 180
SPOKEN_BOUND = 20


def program_lines():
    """The message line's five lines, as the program's own story rules hold them."""
    with open(rules_header, encoding="utf-8") as source:
        text = source.read()
    return {name: line for name, line in re.findall(r'(\w+)Line = "([^"]*)";', text)}


class Speech:
    """What Orca speaks, in order, from its debug output on a terminal of ours."""
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")

    def __init__(self):
        self.master, slave = os.openpty()
        self.terminal = os.ttyname(slave)
        self._slave = slave
        self.lines = []
        self.log = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            for raw in complete:
                line = raw.decode("utf-8", "replace").rstrip("\r")
                with self._lock:
                    self.log.append(line)
                    found = self.SPOKEN.search(line)
                    if found:
                        self.lines.append(found.group(1).strip())

    def spoken(self):
        with self._lock:
            return list(self.lines)

    def wait_for(self, text, since, what, bound=SPOKEN_BOUND):
        """Waits until an utterance after the first `since` ones holds `text`; returns all of them
        from `since` on."""
        try:
            poll(lambda: any(text in said for said in self.spoken()[since:]), bound, what=what)
        except TimeoutError:
            pass
        return self.spoken()[since:]


lines = program_lines()
check(sorted(lines) == ["Diniz", "Jacinto", "Joao", "Jose", "Nicolau"],
      f"the program's five lines are read from its story rules ({sorted(lines)})")
if failures:
    sys.exit(1)

# The private bus's home holds Orca's settings (its defaults) and dconf's.
home = os.environ["HOME"]
speech = Speech()
with XSession() as x:
    env = dict(x.env, LANG="C.UTF-8")
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    log = open(f"{home}/orca.out", "w")
    orca = program = None
    try:
        orca = subprocess.Popen(["orca", "--replace", "--debug-file", speech.terminal], env=env,
                                stdout=log, stderr=log)
        said = speech.wait_for("Screen reader on", 0, "Orca to start")
        if not check(any("Screen reader on" in s for s in said), f"Orca starts and speaks ({said})"):
            sys.exit(1)

        def play(step, keys, expected, why):
            """Types `keys` (or runs `step`), then expects an utterance that holds `expected`."""
            since = len(speech.spoken())
            if keys:
                x.run(["xdotool", "key", "--clearmodifiers"] + keys)
            else:
                step()
            said = speech.wait_for(expected, since, why)
            check(any(expected in s for s in said), f"{why}: Orca speaks {expected!r} ({said})")
            return said

        since = len(speech.spoken())
        program = subprocess.Popen([program_path], env=env)
        said = speech.wait_for("João push button", since, "the story window", STORY_BOUND)
        check(any(s.startswith("João push button") for s in said),
              f"at start the focus is on João, and Orca says so ({said})")
        check(not any("notification" in s for s in said), "the empty message line is not announced")

        play(None, ["Return"], lines["Joao"], "Enter on João")
        play(None, ["Tab"], "José push button", "Tab to José")
        play(None, ["Return"], lines["Jose"], "Enter on José")
        # Nicolau and Jacinto are not usable yet: Tab passes over them to Fechar, then to Diniz.
        said = play(None, ["Tab"], "Fechar push button", "Tab on to Fechar")
        check(any(s.startswith("Fechar push button") and "Alt+F" in s for s in said),
              f"Fechar is spoken with its accelerator Alt+F ({said})")
        play(None, ["Tab"], "Diniz push button", "Tab on to Diniz")
        play(None, ["Return"], lines["Diniz"], "Enter on Diniz")

        window = x.visible_window("FormTrocelo")
        # Nicolau and Jacinto stand at 462,292 and 577,292, 97x45, in the window's client area.
        play(lambda: x.run(["xdotool", "mousemove", "--window", window, "510", "314"]), None,
             lines["Nicolau"], "the pointer over Nicolau")
        play(lambda: x.run(["xdotool", "mousemove", "--window", window, "625", "314"]), None,
             lines["Jacinto"], "the pointer over Jacinto")

        announced = [line for line in (lines[n] for n in ("Joao", "Jose", "Diniz", "Nicolau", "Jacinto"))
                     if any(line in s for s in speech.spoken())]
        order = [next(i for i, s in enumerate(speech.spoken()) if line in s) for line in announced]
        check(len(announced) == 5 and order == sorted(order), "the five lines are spoken in the order they appear")

        # F is let go once the program has ended. While a screen reader listens, Qt 6.4 holds a
        # copy of each key event until the reader has answered for it; the release of a key that
        # ended the program is never answered, and its copy is still held at the exit (a report of
        # 108 bytes in the sanitizer build).
        x.run(["xdotool", "keydown", "f"])
        try:
            poll(lambda: program.poll() is not None, 30, what="the program to end")
        finally:
            x.run(["xdotool", "keyup", "f"])
        check(program.returncode == 0, f"F ends the program with exit code 0 ({program.returncode})")
    finally:
        end(program)
        end(orca)
        log.close()
        print("Orca said, in order:")
        for s in speech.spoken():
            print(f"    {s}")
        if failures or sys.exc_info()[0] is not None:
            with open(f"{home}/orca.out") as out:
                print("Orca's own output:\n" + out.read())
            print("The end of Orca's debug output:\n" + "\n".join(speech.log[-400:]))

finish()
