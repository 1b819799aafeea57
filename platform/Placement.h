// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "WindowFrame.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <optional>

// Where a top-level window stands on the screen.
//
// The program places a window's outer bounds once each time the window is shown. From then on
// the window manager and the user own its place and size: a window manager keeps a window's
// normal geometry itself and gives it back when the window is restored, so nothing it reports
// afterwards (a new frame, a new state, a move or a resize) makes the program move the window
// again. Only the program's own SetBounds is carried out at any time.
//
// The one exception is still that placement: a window manager that keeps, as the normal
// geometry of a window mapped maximized, the maximized bounds instead of the ones it was given
// (icewm does) gives back those on the first restore; the window then takes its bounds, once.
// So does a window placed on that restore because its frame was told only then, where the
// window manager's restore lands after the program's placement (mutter, slow to answer).
//
// Bounds are in the layouts' coordinates, which start at the primary monitor's top-left corner;
// requests are in the window system's, whose corner may lie on another monitor.
//
// This class is that rule, free of any window system: it hears what the window system has told
// about one window and answers with the geometry the program asks for, if any. TForm feeds it
// from Qt and from what WindowFrame tells of the frame.
class WindowPlacement {
public:
    // A geometry the program asks of the window system: the outer bounds, and the frame they
    // were worked out with (the client area is what is left inside).
    struct Request {
        QRect outer;
        QMargins frame;
        QRect Client() const;
        bool operator==(const Request&) const = default;
    };

    // A centred window's offset along one side of the screen: the difference halved, truncated
    // toward zero, and never less than 0, so a window larger than the screen keeps its top-left
    // corner on it.
    static constexpr int CentredOffset(int screenSize, int windowSize)
    {
        return std::max(0, (screenSize - windowSize) / 2);
    }

    // The outer bounds the program wants. While the window is shown they are carried out at
    // once, with the frame last told.
    std::optional<Request> SetBounds(const QRect& outer);
    // A client size to keep when the frame becomes known (the outer size then follows from it),
    // instead of the outer size; an invalid size keeps the outer size.
    void KeepClientSize(const QSize& client) { clientSize_ = client; }
    // The outer bounds the program wants the window to take: its layout's, as far as the frame
    // known so far tells them.
    QRect Bounds() const { return bounds_; }
    // Where the layouts' coordinates start on the window system's: the primary monitor's corner
    // at the last showing.
    QPoint Origin() const { return primary_.topLeft(); }

    // The window is about to be shown, in the normal state or not, with what is known of its
    // frame (WindowFrame.h), on a desktop whose primary monitor is `primary` (in the window
    // system's coordinates); a centred window is centred on that monitor. Answers the geometry to
    // give the window before it is mapped.
    Request Showing(const FrameAtShow& frame, bool normal, const QRect& primary, bool centred = false);
    // The window manager tells the window's frame. The one answer: where the frame was not
    // known at the showing, the first frame told in the normal state places the window.
    std::optional<Request> FrameTold(const QMargins& frame);
    // The window has entered or left the normal state (neither maximized nor minimized).
    void StateChanged(bool normal) { normal_ = normal; }
    // The window system's reports have settled, with the window's outer bounds at `outer`. The
    // one answer: on the first restore of a window shown in another state, a size other than the
    // one asked for at the showing is the window manager's loss, and the window takes its bounds;
    // at the place asked for, unless someone moved it from where it stood before. A window placed
    // on that restore, when its frame was told, takes the bounds it was then given again if the
    // window manager's restore, late, has put it back at the top it was mapped at (its frame or
    // its client area there); moved anywhere else, it stays.
    std::optional<Request> Settled(const QRect& outer);
    // The window is hidden; its next showing places it again.
    void Hidden() { shown_ = false; owed_ = false; restoreOwed_ = false; placedOnTheRestore_ = false; }

    bool Shown() const { return shown_; }
    // Whether the window waits for its first restore, to see it given the bounds asked for.
    bool RestoreOwed() const { return restoreOwed_; }

private:
    Request RequestWith(const QMargins& frame);

    QRect bounds_{0, 0, 320, 240};
    QSize clientSize_;
    QMargins frame_;
    QRect primary_;
    bool shown_ = false;
    bool normal_ = true;
    bool owed_ = false;
    bool restoreOwed_ = false;
    // Placed on the first restore, when the frame was told: the restore settles at those bounds.
    bool placedOnTheRestore_ = false;
    // The outer bounds asked for at the showing, and where the window last stood in another state.
    QRect asked_;
    std::optional<QPoint> elsewhere_;
};
