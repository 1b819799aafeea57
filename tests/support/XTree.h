// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <vector>

// Xlib's own names clash with Qt's and ours; these take its display and ids as they are.
struct _XDisplay;

// The X server's tree of windows, asked one window at a time. A window may go between two
// questions: what is asked about a gone window is answered as nothing (or false).
namespace XTree {
// The windows below `under`, down to `levels` levels, each before the windows inside it.
std::vector<unsigned long> Descendants(_XDisplay* display, unsigned long under, int levels);
// The child of the root that holds the window (the window itself when it is one): a client's
// frame where the window manager put it in one.
std::optional<unsigned long> TopLevel(_XDisplay* display, unsigned long window);
// Whether `window` is `ancestor` or lies inside it.
bool Inside(_XDisplay* display, unsigned long window, unsigned long ancestor);
} // namespace XTree
