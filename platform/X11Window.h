// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What the X server and the window manager tell about the program's windows: which window
// manager manages the screen and what it says it can do, and the frame it puts around a top-level
// window (its _NET_FRAME_EXTENTS property), asked for before the window is mapped and heard
// whenever it changes. Qt reads the frame again only after the window's next geometry report,
// while a window manager that draws a maximized window without borders changes it after it has
// told the new state. It decides nothing: what the program makes of it is WindowFrame's. The one
// unit that speaks xcb; a build without X11 leaves it out.
namespace X11Window {

// Frames are told in the window's logical pixels, as Qt counts its geometry (the X server's
// device pixels divided by the window's device pixel ratio, rounded).

// Whether the program runs on an X server.
bool Active();

// The window manager that manages the program's screen: the window it names as its own (EWMH's
// _NET_SUPPORTING_WM_CHECK) with the name it gives itself there, or else the owner of the
// screen's manager selection (ICCCM's WM_S0). Another manager that takes the screen while the
// program runs is another here.
struct Manager {
    quint32 window = 0;
    QString name;
    bool operator==(const Manager&) const = default;
};

// The window manager that manages the screen now; nothing where none runs.
std::optional<Manager> ScreenManager();

// Whether the window manager that manages the screen says it tells a window's frame before the
// window is mapped, when asked (_NET_REQUEST_FRAME_EXTENTS among the features it lists in
// _NET_SUPPORTED).
bool TellsFrameBeforeMap();

// Asks the window manager for the frame it will put around the unmapped `window`, whose native
// window exists. The answer comes as the window's frame property (Frame), cleared first: one left
// from an earlier showing is no answer.
void AskFrame(const QWidget& window);

// The frame the window manager has told for `window`; nothing where it has told none, or the
// native window is not made yet.
std::optional<QMargins> Frame(const QWidget& window);

// Asks the window manager for the frame it would put around a framed top-level window of the
// program's own that is never mapped (made the first time, one for the connection), so that the
// program learns whether the manager answers the question before a framed window of its own is
// even made. Its answer, the stand-in's frame property, is cleared first.
void AskFrameForStandIn();
// Whether the window manager has told a frame for the stand-in since it was last asked.
bool StandInFrameTold();

// Whether the whole of the mapped `window` shows: the window and each of the windows that hold it
// (the window manager's frame) are mapped, and it is wholly inside each of them. What is drawn into
// a window whose frame is not mapped yet, or into the part of it outside its frame, is lost, and
// Qt takes the window's own map for its exposure: fluxbox maps the window inside its frame before
// it maps the frame, and kwin maps its frame 1x1 and grows it only afterwards. True off X11, or
// where it cannot be told.
bool WhollyShownInItsFrame(const QWidget& window);

// Takes _NET_WM_SYNC_REQUEST from the protocols the unmapped `window` says it speaks (its
// WM_PROTOCOLS), which Qt lists for every window: a window manager then does not wait for the
// window to answer for its redraw before it shows it.
void NoRedrawRequests(const QWidget& window);

// Calls `changed` whenever the window manager tells a new frame for one of the program's
// top-level windows (installed once; later calls do nothing).
void Watch(std::function<void(QWidget* window)> changed);

} // namespace X11Window
