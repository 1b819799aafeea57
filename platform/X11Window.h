// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Placement.h"

#include <QMargins>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// What the program asks of the X server and the window manager about its windows: the frame a
// window manager puts around a top-level window (its _NET_FRAME_EXTENTS property), before the
// window is mapped and whenever it changes. Qt reads the frame again only after the window's next
// geometry report, while a window manager that draws a maximized window without borders changes
// it after it has told the new state. Off X11 every answer is "nothing". The one unit that speaks
// xcb; a build without X11 leaves it out (WindowFrame.h).
namespace X11Window {

// Frames are told in the window's logical pixels, as Qt counts its geometry (the X server's
// device pixels divided by the window's device pixel ratio, rounded).

// Whether the program runs on an X server.
bool Active();

// The frame around `window` now; nothing where the platform is not X11, the native window is
// not made yet, or the window manager has not told it.
std::optional<QMargins> Current(const QWidget& window);

// Asks the window manager for the frame it will put around the unmapped `window`, where a window
// manager runs that can tell it before the window is mapped; true if it was asked. The answer
// comes as the window's own property, and takes the window manager a millisecond or two.
bool AskBeforeMap(const QWidget& window);

// The frame `window` will have when it maps: the answer to the question asked (asked now if not
// yet, and no longer asked once read), waited for up to `bound`.
WindowPlacement::FrameAtShow FrameAtShow(const QWidget& window, bool& asked, QMargins& frame,
                                         std::chrono::milliseconds bound);

// Whether the whole of the mapped `window` is inside each of the windows that hold it (the window
// manager's frame): a window manager may map its frame small and grow it only afterwards (kwin
// maps it 1x1), and what is drawn into the part of the window outside it is lost. True off X11,
// or where it cannot be told.
bool WhollyInsideItsFrame(const QWidget& window);

// Takes _NET_WM_SYNC_REQUEST from the protocols the unmapped `window` says it speaks (its
// WM_PROTOCOLS), which Qt lists for every window: a window manager then does not wait for the
// window to answer for its redraw before it shows it.
void NoRedrawRequests(const QWidget& window);

// Calls `changed` whenever the window manager tells a new frame for one of the program's
// top-level windows (installed once; later calls do nothing).
void Watch(std::function<void(QWidget* window)> changed);

} // namespace X11Window
