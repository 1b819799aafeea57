// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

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
// This class is that rule, free of any window system: it hears what the window system has told
// about one window and answers with the geometry the program asks for, if any. TForm feeds it
// from Qt and the X server.
class WindowPlacement {
public:
    // What is known of the window's frame when it is about to be shown.
    enum class FrameAtShow {
        None,    // it has none: a borderless window, or a display without a window manager
        Told,    // the window manager told it before the window was mapped
        Unknown, // it is told only once the window is on the screen
    };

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

    // The window is about to be shown, in the normal state or not, with what is known of its
    // frame; `centreOn` is the screen to centre it on, if it is to be centred. Answers the
    // geometry to give the window before it is mapped.
    Request Showing(FrameAtShow known, const QMargins& frame, bool normal, std::optional<QRect> centreOn = {});
    // The window manager tells the window's frame. The one answer: where the frame was not
    // known at the showing, the first frame told in the normal state places the window.
    std::optional<Request> FrameTold(const QMargins& frame);
    // The window has entered or left the normal state (neither maximized nor minimized).
    void StateChanged(bool normal) { normal_ = normal; }
    // The window is hidden; its next showing places it again.
    void Hidden() { shown_ = false; owed_ = false; }

    bool Shown() const { return shown_; }
    // Whether the window still waits for its placement (the frame of its normal state).
    bool PlacementOwed() const { return owed_; }

private:
    Request RequestWith(const QMargins& frame);

    QRect bounds_{0, 0, 320, 240};
    QSize clientSize_;
    QMargins frame_;
    bool shown_ = false;
    bool normal_ = true;
    bool owed_ = false;
};
