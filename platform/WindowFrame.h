// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Placement.h"

#include <QMargins>
#include <functional>

class QWidget;

// The frame the window system puts around a top-level window, in the window's logical pixels, as
// a form needs it to place itself by its outer bounds: told by the window manager on X11
// (X11Window.h), Qt's own frame margins elsewhere and in a build without X11.
namespace WindowFrame {

// Whether the window system tells a window's frame only when asked while the window is not yet
// mapped, so that the native window should be made, and the question asked, early.
bool AskedBeforeMap();
// Asks for the frame the unmapped `window` will have; true if the question was asked.
bool AskBeforeMap(const QWidget& window);
// The frame the unmapped `window` will have when it maps, in `frame`, and whether it is known:
// the answer to the question asked (asked now if not yet; no longer asked once answered).
WindowPlacement::FrameAtShow AtShow(const QWidget& window, bool& asked, QMargins& frame);
// The frame around `window` now.
QMargins Current(const QWidget& window);
// Whether the whole of the mapped `window` is inside the frame that holds it, so that what it
// draws shows (X11Window.h); true elsewhere.
bool WhollyInsideItsFrame(const QWidget& window);
// Takes from the native `window` the window manager's requests to redraw after a resize, before
// it maps (X11Window.h); nothing elsewhere.
void NoRedrawRequests(const QWidget& window);
// Calls `changed` whenever the window system tells a new frame for one of the program's
// top-level windows, where it tells that at all.
void Watch(std::function<void(QWidget* window)> changed);

} // namespace WindowFrame
