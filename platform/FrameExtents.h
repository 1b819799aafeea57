#pragma once

#include <QMargins>
#include <functional>
#include <optional>

class QWidget;

// The frame a window manager puts around a top-level window, as it tells it at this moment.
// Under X11 it is the window's _NET_FRAME_EXTENTS property, read from the server: Qt reads it
// again only after the window's next geometry report, while a window manager that draws a
// maximized window without borders changes it after it has told the new state.
namespace FrameExtents {

// The frame around `window` now; nothing where the platform is not X11, the native window is
// not made yet, or the window manager has not told it.
std::optional<QMargins> Current(const QWidget& window);

// Calls `changed` whenever the window manager tells a new frame for one of the program's
// top-level windows (installed once; later calls do nothing).
void Watch(std::function<void(QWidget* window)> changed);

} // namespace FrameExtents
