// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Control.h"

#include <QWidget>

// A raised panel: a one-pixel outer bevel on the face colour; it holds other controls and is no
// tab stop, though the arrow keys can bring the focus to it.
class TPanel : public QWidget, public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    // The inside of the bevel, where aligned children go.
    QRect InnerRect() const;
    QRect AlignRect() const override { return InnerRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A panel shows no focus mark, so taking or losing the focus does not repaint it (Qt's default
    // does: the splash would be painted a second time when its panel takes the focus).
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    int bevelWidth_ = 1;
};
