// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Panel.h"

#include <QPainter>
#include <qdrawutil.h>

TPanel::TPanel(TComponent* owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

QRect TPanel::InnerRect() const { return rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_); }

void TPanel::paintEvent(QPaintEvent*)
{
    // Qt's shade panel is our bevel pixel for pixel, and where Qt scales the window it draws each
    // edge at the full scaled width, up to the widget's edge.
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), false, bevelWidth_);
}
