// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Desktop.h"
#include "Picture.h"
#include "StoryLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// One run of the program on a desktop of its own, with the story window up and drawn.
class StoryDesktop : public ::testing::Test {
protected:
    // Starts the desktop and the program, and waits for the story window: maximized (where a
    // window manager runs), active, drawn and settled.
    // `env`: more of the program's environment ("NAME=value" each).
    // `prepare`: what to do on the desktop before the program starts.
    void Start(int dpi = 96, WindowManager windowManager = DefaultWindowManager(),
               const std::vector<std::string>& env = {}, const std::function<void(Desktop&)>& prepare = {});

    // Where a control of the layout stands on the screen now.
    QRect OnScreen(const QString& control);
    QPoint CenterOf(const QString& control) { return OnScreen(control).center(); }
    QRect Client() { return desktop->ClientRect(window); }
    // The message line's panel, inside its bevel.
    QRect MessageArea() { return OnScreen("Panel1").adjusted(1, 1, -1, -1); }

    // Once the program has answered a ping, grabs until two grabs in a row are equal (the program
    // has finished drawing).
    QImage GrabSettled(const QRect& rect);
    QImage GrabSettled() { return GrabSettled(desktop->Screen()); }

    // Waits until the message line shows `text` (compared with a rendering of it) and asserts it.
    void ExpectMessage(const QString& text);
    // Runs `action`, then proves it changed nothing on the screen: a Tab and a Shift+Tab go
    // round the focus and back, and once they have been handled the screen must be as before.
    void ExpectNoReaction(const std::function<void()>& action, const char* what);
    // Clicks a character button and waits for its line.
    void Press(const QString& button, const QString& line);

    // Moves the pointer over a fleeing button, one motion at a time, and checks each step against
    // the flee rule, with the window's outer size as the X server tells it, until the button has
    // jumped to the bottom. `step` sees the screen after each motion, and whether it was the jump.
    // Returns the button's last laid-out place and where it stands on the screen.
    struct Flight {
        QPoint laidOut;
        QPoint onScreen;
    };
    Flight FleeUntilTheJump(const QString& button,
                            const std::function<void(const QImage& screen, bool jumped)>& step = {});

    // Which of the enabled buttons shows the focus rectangle (empty if none does).
    QString FocusedButton();

    // Waits for the program to end and returns its exit status (or -1 if it did not end).
    int WaitForExit(std::chrono::milliseconds bound = 15s);

    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Process> program;
    std::optional<StoryLayout> layout;
    XWindowId window = 0;
};

// The program's texts.
namespace Lines {
inline const QString Joao = QString::fromUtf8("João, beije a minha mão...");
inline const QString Jose = QString::fromUtf8("José, beije o meu pé...");
inline const QString Diniz = QString::fromUtf8("Diniz, beije o meu nariz...");
inline const QString Nicolau = QString::fromUtf8("Nicolau, porque foges de mim...?");
inline const QString Jacinto = QString::fromUtf8("Jacinto, porque foges de mim...?");
} // namespace Lines
