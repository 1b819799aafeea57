#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Plays the story with the keyboard alone while Debian's Orca screen reader listens, and
compares what Orca speaks with the program's own lines.

usage: with-desktop -- check_screen_reader.py PROGRAM STORY_RULES_HEADER QT_VERSION [--orca-later]

Runs on a private session bus with the AT-SPI bus and registry it activates, and Orca with its
default settings in a home folder of its own. What Orca speaks is read from its debug output, the
"SPEECH OUTPUT" lines (what it hands to speech-dispatcher, which has no sound device here), which
it writes to a terminal of ours so that each line arrives as it is written. The program is started after Orca, as a
user of a screen reader starts it, without QT_LINUX_ACCESSIBILITY_ALWAYS_ON; with --orca-later,
Orca is started once the story window is up, as a user who turns the reader on while the program
runs does.
"""
import os
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures, finish  # noqa: E402
from xsession import XSession, application_locale, end, on_private_bus, poll  # noqa: E402

on_private_bus()

program_path, rules_header, qt_version = sys.argv[1], sys.argv[2], sys.argv[3]
orca_later = sys.argv[4:] == ["--orca-later"]
# From Qt 6.8 on the message line's texts reach the reader as announcements, which it speaks with
# no role word; before, as notifications, which Orca introduces with the word "notification".
ANNOUNCEMENTS = tuple(int(part) for part in qt_version.split(".")[:2]) >= (6, 8)
# What Orca 43 and Orca 48 log as they start their event loop, once set up.
LOOP_STARTED = re.compile(r"ORCA: Starting (ATSPI registry|Atspi main event loop)")
# Orca's word for a push button: "push button" in Orca 43 (Debian 12), "button" in Orca 48.
BUTTON = "(?:push )?button"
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

    def logged(self):
        with self._lock:
            return list(self.log)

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
        def start_orca():
            orca = subprocess.Popen(["orca", "--replace", "--debug-file", speech.terminal], env=env,
                                    stdout=log, stderr=log)
            said = speech.wait_for("Screen reader on", 0, "Orca to start")
            if not check(any("Screen reader on" in s for s in said), f"Orca starts and speaks ({said})"):
                sys.exit(1)
            return orca

        if not orca_later:
            orca = start_orca()

        def hear(expected, since, bound, why):
            """Waits up to `bound` for an utterance after the first `since` that matches `expected`,
            a regular expression; returns whether one came, and every utterance from `since` on."""
            try:
                poll(lambda: any(re.search(expected, s) for s in speech.spoken()[since:]), bound, what=why)
            except TimeoutError:
                pass
            said = speech.spoken()[since:]
            return any(re.search(expected, s) for s in said), said

        def play(step, keys, expected, why):
            """Types `keys` (or runs `step`), then expects an utterance that matches `expected`;
            returns what Orca said from the keys on."""
            since = len(speech.spoken())
            if keys:
                x.run(["xdotool", "key", "--clearmodifiers"] + keys)
            else:
                step()
            heard, said = hear(expected, since, SPOKEN_BOUND, why)
            check(heard, f"{why}: Orca speaks {expected!r} ({said})")
            return said

        def play_line(step, keys, name, why):
            """As play, for a key or a move that makes the message line say `name`'s line: Orca
            speaks that line, and no other line of the story, with no role word before it where
            the program's Qt sends announcements."""
            line = lines[name]
            said = play(step, keys, re.escape(line), why)
            others = [s for s in said for other in lines.values() if other != line and other in s]
            check(not others, f"{why}: no other line is spoken ({others})")
            if ANNOUNCEMENTS:
                before = said[:next((i for i, s in enumerate(said) if line in s), len(said))]
                check(not any("notification" in s for s in before), f"{why}: no role word before the line ({said})")

        since = len(speech.spoken())
        program = subprocess.Popen([program_path], env=env, stderr=subprocess.PIPE)
        program_errors = []
        errors_read = threading.Thread(
            target=lambda: program_errors.extend(program.stderr.read().decode(errors="replace").splitlines()),
            daemon=True)
        errors_read.start()
        if orca_later:
            window = poll(lambda: x.visible_window("FormTrocelo"), STORY_BOUND, what="the story window")
            since = len(speech.spoken())
            orca = start_orca()
            # A reader turned on finds the focus where it is, and says so before anything is played.
            heard, said = hear(f"^João {BUTTON}", since, SPOKEN_BOUND, "Orca to find the focus")
            check(heard, f"Orca started later finds the focus on João ({said})")
            # Orca reads the focus itself as it starts, and only then asks the AT-SPI registry for
            # the events it listens to; the program hears of that from the registry. Keys pressed
            # before then are told to no one. So: Orca's event loop running (its debug line, Orca
            # 43's and Orca 48's), then a question to the program on the AT-SPI bus, which it
            # answers once it has handled the registry's news.
            try:
                poll(lambda: any(LOOP_STARTED.search(line) for line in speech.logged()), SPOKEN_BOUND,
                     what="Orca's event loop")
            except TimeoutError:
                pass
            check(any(LOOP_STARTED.search(line) for line in speech.logged()), "Orca runs its event loop")
            check(application_locale(program.pid) is not None, "the program answers on the AT-SPI bus")
            # Qt then asks the registry which events are listened to, one answer after another:
            # until it has the focus events, a focus move is told to no one. Tab on to Fechar
            # (José is not usable yet) until Orca says so, then back to João.
            for _ in range(10):
                since = len(speech.spoken())
                x.run(["xdotool", "key", "--clearmodifiers", "Tab"])
                heard, _ = hear(f"^Fechar {BUTTON}", since, 3, "Orca to hear the focus move")
                if heard:
                    break
                x.run(["xdotool", "key", "--clearmodifiers", "shift+Tab"])
            if not check(heard, "Orca hears the program's focus moves once it has set itself up"):
                sys.exit(1)
            play(None, ["shift+Tab"], f"^João {BUTTON}", "Shift+Tab back to João")
        else:
            heard, said = hear(f"^João {BUTTON}", since, STORY_BOUND, "the story window")
            check(heard, f"at start the focus is on João, and Orca says so ({said})")
            check(not any("notification" in s for s in said), "the empty message line is not announced")

        play_line(None, ["Return"], "Joao", "Enter on João")
        play(None, ["Tab"], f"^José {BUTTON}", "Tab to José")
        play_line(None, ["Return"], "Jose", "Enter on José")
        # Nicolau and Jacinto are not usable yet: Tab passes over them to Fechar, then to Diniz.
        said = play(None, ["Tab"], f"^Fechar {BUTTON}", "Tab on to Fechar")
        # Orca 43 says the accelerator in the button's utterance, Orca 48 in one of its own after it.
        check(any(re.match(f"Fechar {BUTTON}", s) for s in said) and any("Alt+F" in s for s in said),
              f"Fechar is spoken with its accelerator Alt+F ({said})")
        play(None, ["Tab"], f"^Diniz {BUTTON}", "Tab on to Diniz")
        play_line(None, ["Return"], "Diniz", "Enter on Diniz")

        window = x.visible_window("FormTrocelo")
        # Nicolau and Jacinto stand at 462,292 and 577,292, 97x45, in the window's client area. The
        # pointer sweeps on from Nicolau to Jacinto: it is over Jacinto as soon as Orca has heard of
        # Nicolau's line, well within the tenth of a second in which Orca 48 drops a second
        # announcement of one program that is not a notification's. Both lines are spoken, in order.
        nicolau, jacinto = lines["Nicolau"], lines["Jacinto"]
        since, logged_since = len(speech.spoken()), len(speech.logged())
        x.run(["xdotool", "mousemove", "--window", window, "510", "314"])
        try:
            poll(lambda: any(nicolau in line for line in speech.logged()[logged_since:]), SPOKEN_BOUND,
                 interval=0.005, what="Orca to hear of Nicolau's line")
        except TimeoutError:
            pass
        x.run(["xdotool", "mousemove", "--window", window, "625", "314"])
        heard, said = hear(re.escape(jacinto), since, SPOKEN_BOUND, "Jacinto's line")
        swept = [line for s in said for line in lines.values() if line in s]
        check(swept == [nicolau, jacinto],
              f"the pointer swept from Nicolau on to Jacinto: both their lines are spoken, in order ({said})")
        if ANNOUNCEMENTS:
            check(not any("notification" in s for s in said), f"the sweep: no role word with the lines ({said})")

        # Each line once, in the order the story gives them.
        story = [lines[n] for n in ("Joao", "Jose", "Diniz", "Nicolau", "Jacinto")]
        spoken_lines = [line for s in speech.spoken() for line in story if line in s]
        check(spoken_lines == story, f"the five lines are spoken once each, in the story's order ({spoken_lines})")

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
        # Nothing of what passes between Qt and the reader reaches the user's terminal.
        errors_read.join(10)
        check(not program_errors, f"the program writes nothing on its standard error ({program_errors[:5]})")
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
            # What Orca heard of and set aside, and why, from its whole run: near the end of the
            # output, where a CI log that keeps only its head and tail still shows it.
            set_aside = re.compile(r"Ignoring|obsoleted by|[Ii]s dead|defunct|Not processing|Could not get script")
            print("What Orca set aside:\n" + "\n".join([line for line in speech.log if set_aside.search(line)][-60:]))

finish()
