// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QMargins>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// The frame a window manager puts around a top-level window, as the X server tells it: the
// window's _NET_FRAME_EXTENTS property. Qt reads it again only after the window's next geometry
// report, while a window manager that draws a maximized window without borders changes it after
// it has told the new state. Off X11 every answer is "nothing".
namespace FrameExtents {

// Frames are told in the window's logical pixels, as Qt counts its geometry (the X server's
// device pixels divided by the window's device pixel ratio, rounded).

// The frame around `window` now; nothing where the platform is not X11, the native window is
// not made yet, or the window manager has not told it.
std::optional<QMargins> Current(const QWidget& window);

// Whether a window manager runs on the display at all.
bool WindowManagerRunning();

// Whether the window manager can tell a window's frame before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS among the features it lists in _NET_SUPPORTED).
bool CanTellBeforeMap();

// Asks the window manager for the frame it will put around the unmapped `window`; the answer
// comes as the window's own property, and takes the window manager a millisecond or two.
void AskBeforeMap(const QWidget& window);
// The answer to that question, waited for up to `bound`; nothing if none came.
std::optional<QMargins> AnswerBeforeMap(const QWidget& window, std::chrono::milliseconds bound);

// Calls `changed` whenever the window manager tells a new frame for one of the program's
// top-level windows (installed once; later calls do nothing).
void Watch(std::function<void(QWidget* window)> changed);

} // namespace FrameExtents
