#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
#
# SPDX-License-Identifier: MIT

"""Reads the running program's accessible tree as a screen reader does, over AT-SPI.

usage: with-desktop -- check_accessibility.py PROGRAM

Runs on a private session bus (dbus-run-session) with the AT-SPI bus and registry it activates,
and the private X desktop with openbox that with-desktop started. It finds every control a person can reach with the name,
role and enabled state a screen reader announces, presses João through his accessible action and
sees the message line's name change, then closes the window through "Fechar"'s action and expects
exit code 0.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, finish  # noqa: E402
from xsession import XSession, application_locale, end, on_private_bus, poll  # noqa: E402

on_private_bus()

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

program_path = sys.argv[1]
# The busy wait of the splash comes first; the program answers no one until it is over.
TREE_BOUND = 180


def states(node):
    return set(node.getState().getStates())


def enabled(node):
    return {pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE} <= states(node)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def story_window(pid):
    """The frame "FormTrocelo" of our process in the registry's desktop, once it answers."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                if window.getRole() == pyatspi.ROLE_FRAME and window.name == "FormTrocelo" \
                        and pyatspi.STATE_SHOWING in states(window):
                    return window
        except Exception:  # a busy or still starting program does not answer yet
            continue
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{node.name!r} offers the action Press ({names})")
    return "Press" in names and action.doAction(names.index("Press"))


STORY_LINES = [
    "Numa manhã de domingo, o Mestre do Himalaia",
    "proferia Seu sermão a uma multidão de ouvintes.",
    "João, José, Diniz, Nicolau e Jacinto assistiam",
    "atentamente ao sermão quando, de repente,",
    "o Mestre dirigiu-lhes o olhar e disse:",
]
# Name: enabled at start
BUTTONS = {"João": True, "José": False, "Diniz": False, "Nicolau": False, "Jacinto": False, "Fechar": True}

# Ask for the accessibility bus first: the program finds it on start and registers with it.
pyatspi.Registry.getDesktop(0)

# What a screen reader hears: name changes arrive as events; keep them, with the name they bring.
heard = []
pyatspi.Registry.registerEventListener(lambda event: heard.append((event.source, event.source.name)),
                                       "object:property-change:accessible-name")


def listen():
    """Lets the events that have arrived be delivered."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)

with XSession() as x:
    env = dict(x.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([program_path], env=env)
    try:
        window = poll(lambda: program.poll() is not None or story_window(program.pid), TREE_BOUND,
                      interval=0.5, what="the story window in the accessible tree")
        if not check(window is not True, "the story window is in the AT-SPI tree as a frame named FormTrocelo"):
            sys.exit(1)
        locale = application_locale(program.pid)
        check(locale == "pt_BR", f"the application's locale is Brazilian Portuguese ({locale!r})")
        nodes = list(walk(window))
        # By role, not by the role's name: AT-SPI 2.46 (Debian 13) names a push button "button".
        by_role = {}
        for node in nodes:
            by_role.setdefault(node.getRole(), []).append(node)

        buttons = {b.name: b for b in by_role.get(pyatspi.ROLE_PUSH_BUTTON, [])}
        check(sorted(buttons) == sorted(BUTTONS) and len(buttons) == len(by_role.get(pyatspi.ROLE_PUSH_BUTTON, [])),
              f"the push buttons are named by their captions without '&': {sorted(buttons)}")
        for name, at_start in BUTTONS.items():
            if name in buttons:
                check(enabled(buttons[name]) == at_start,
                      f"{name!r} reports {'enabled' if at_start else 'not enabled'}")
                check(pyatspi.STATE_FOCUSABLE in states(buttons[name]), f"{name!r} is focusable")

        labels = by_role.get(pyatspi.ROLE_LABEL, [])
        names = [label.name for label in labels]
        check(all(line in names for line in STORY_LINES), "the five story lines are labels named by their text")
        message = [label for label in labels if label.name == ""]
        check(len(labels) == 6 and len(message) == 1, f"one more label, the empty message line ({names})")
        check(len(by_role.get(pyatspi.ROLE_PANEL, [])) == 2, "the two panels are panels")

        # João's press: the message line's name follows its text, and José becomes usable.
        if "João" in buttons and len(message) == 1:
            press(buttons["João"])
            said = poll(lambda: message[0].name == "João, beije a minha mão..." and message[0].name,
                        10, what="the message line to change")
            check(said == "João, beije a minha mão...", f"after João's press the message line says {said!r}")
            line = "João, beije a minha mão..."
            poll(lambda: listen() or (message[0], line) in heard, 10, what="the name-change event")
            check((message[0], line) in heard, "a screen reader is told of it by a name-change event "
                  f"from the message line ({[name for _, name in heard]})")
            poll(lambda: enabled(buttons["José"]), 10, what="José to become enabled")
            check(enabled(buttons["José"]) and not enabled(buttons["Diniz"]),
                  "José now reports enabled, Diniz still not")

        # Fechar's press ends the program as its click does.
        if "Fechar" in buttons:
            press(buttons["Fechar"])
            poll(lambda: program.poll() is not None, 30, what="the program to end")
            check(program.returncode == 0, f"Fechar's action ends the program with exit code 0 ({program.returncode})")
    finally:
        end(program)

finish()
