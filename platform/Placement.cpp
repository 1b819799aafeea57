// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Placement.h"

QRect WindowPlacement::Request::Client() const
{
    const QRect inside = outer.marginsRemoved(frame);
    return {inside.topLeft(), QSize(std::max(0, inside.width()), std::max(0, inside.height()))};
}

WindowPlacement::Request WindowPlacement::RequestWith(const QMargins& frame)
{
    if (clientSize_.isValid())
        bounds_.setSize(clientSize_.grownBy(frame));
    return {bounds_, frame};
}

std::optional<WindowPlacement::Request> WindowPlacement::SetBounds(const QRect& outer)
{
    bounds_ = QRect(outer.topLeft(), outer.size().expandedTo(QSize(0, 0)));
    clientSize_ = QSize();
    if (!shown_)
        return std::nullopt;
    return Request{bounds_, frame_};
}

WindowPlacement::Request WindowPlacement::Showing(FrameAtShow known, const QMargins& frame, bool normal,
                                                  std::optional<QRect> centreOn)
{
    shown_ = true;
    normal_ = normal;
    frame_ = known == FrameAtShow::Told ? frame : QMargins();
    owed_ = known == FrameAtShow::Unknown;
    if (clientSize_.isValid())
        bounds_.setSize(clientSize_.grownBy(frame_));
    if (centreOn)
        bounds_.moveTo(centreOn->x() + CentredOffset(centreOn->width(), bounds_.width()),
                       centreOn->y() + CentredOffset(centreOn->height(), bounds_.height()));
    return RequestWith(frame_);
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
    return RequestWith(frame);
}
