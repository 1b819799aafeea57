// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Desktop.h"

#include <QImage>
#include <QRect>
#include <optional>
#include <string>

// The splash window as the desktop tests look at it: its parts as its layout places them, on its
// client area, at a scale of 1, and how to tell it drawn on the screen.
namespace Splash {

inline const QRect Client(0, 0, 484, 188);
inline const QRect Picture1(1, 1, 112, 186);
inline const QRect Title(157, 56, 295, 37);
inline const QRect TeasingLine(174, 168, 257, 13);

// Where it stands, centred on `area`, `scale` device pixels to its logical one.
QRect CentredOn(const QRect& area, int scale = 1);

int Sunset(const QImage& image);
int Green(const QImage& image);
int Black(const QImage& image);

// The splash fully drawn, at `scale` device pixels to its logical one: the sunset, the green
// title and the black teasing line.
bool Drawn(const QImage& splash, int scale = 1);

// The splash window once it is on the screen, if it comes within 30 s.
std::optional<XWindowId> WaitFor(Desktop& desktop);

// What the X server has told of the windows so far, in order, for a message where the splash did
// not show as expected: C, M, U or D (created, mapped, unmapped, destroyed) and the window's name.
std::string EventLog(Desktop& desktop);

} // namespace Splash
