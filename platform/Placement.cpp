// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Placement.h"

#include <utility>

QRect WindowPlacement::Request::Client() const
{
    const QRect inside = outer.marginsRemoved(frame);
    return {inside.topLeft(), QSize(std::max(0, inside.width()), std::max(0, inside.height()))};
}

WindowPlacement::Request WindowPlacement::RequestWith(const QMargins& frame)
{
    if (clientSize_.isValid())
        bounds_.setSize(clientSize_.grownBy(frame));
    return {bounds_.translated(Origin()), frame};
}

std::optional<WindowPlacement::Request> WindowPlacement::SetBounds(const QRect& outer)
{
    bounds_ = QRect(outer.topLeft(), outer.size().expandedTo(QSize(0, 0)));
    clientSize_ = QSize();
    if (!shown_)
        return std::nullopt;
    // The program's own bounds stand for the ones asked at the showing.
    restoreOwed_ = false;
    return Request{bounds_.translated(Origin()), frame_};
}

WindowPlacement::Request WindowPlacement::Showing(const FrameAtShow& frame, bool normal, const QRect& primary,
                                                  bool centred)
{
    using enum FrameAtShow::Known;
    shown_ = true;
    normal_ = normal;
    primary_ = primary;
    frame_ = frame.known == Told ? frame.frame : QMargins();
    owed_ = frame.known == Unknown;
    // Shown in another state, the window's first restore is judged once it has settled, whether
    // its frame was told now or is told on the way.
    restoreOwed_ = frame.known != None && !normal;
    elsewhere_.reset();
    if (clientSize_.isValid())
        bounds_.setSize(clientSize_.grownBy(frame_));
    if (centred)
        bounds_.moveTo(CentredOffset(primary.width(), bounds_.width()), CentredOffset(primary.height(), bounds_.height()));
    const Request request = RequestWith(frame_);
    asked_ = request.outer;
    return request;
}

std::optional<WindowPlacement::Request> WindowPlacement::FrameTold(const QMargins& frame)
{
    frame_ = frame;
    if (!shown_ || !owed_ || !normal_)
        return std::nullopt;
    owed_ = false;
    // Placed with no frame at the showing: the window stands right already if it has none.
    if (frame.isNull())
        return std::nullopt;
    const Request request = RequestWith(frame);
    // A first restore still settling is judged by these bounds, place and size: a window manager
    // may carry out the restore it was asked for after the program's request, in part or whole
    // (mutter does, when it is slow), and no one else has moved the window since the program put
    // it there.
    asked_ = request.outer;
    placedOnTheRestore_ = restoreOwed_;
    return request;
}

std::optional<WindowPlacement::Request> WindowPlacement::Settled(const QRect& outer)
{
    if (!shown_ || !restoreOwed_)
        return std::nullopt;
    if (!normal_) {
        elsewhere_ = outer.topLeft();
        return std::nullopt;
    }
    restoreOwed_ = false;
    if (std::exchange(placedOnTheRestore_, false)) {
        // The window manager's own restore, carried out late, gives back the top the window was
        // mapped at, for its frame or for its client area; a window whose top stands anywhere
        // else was moved there by someone (a pager, the user) and stays.
        const bool restoredLate = outer.top() == asked_.top() || outer.top() == asked_.top() - frame_.top();
        return outer != asked_ && restoredLate ? std::optional<Request>(Request{asked_, frame_}) : std::nullopt;
    }
    if (outer.size() == asked_.size())
        return std::nullopt;
    // Given back where it stood maximized, the window was moved by no one: the place asked for.
    const bool moved = elsewhere_ && outer.topLeft() != *elsewhere_;
    return Request{QRect(moved ? outer.topLeft() : asked_.topLeft(), asked_.size()), frame_};
}
