// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Panel.h"

#include <QPainter>

TPanel::TPanel(TComponent* owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

QRect TPanel::InnerRect() const { return rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_); }

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    for (int i = 0; i < bevelWidth_; ++i) {
        const QRect b = r.adjusted(i, i, -i, -i);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}
