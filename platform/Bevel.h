// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Control.h"

#include <QWidget>

enum class TBevelShape { bsBox };
enum class TBevelStyle { bsLowered, bsRaised };

// A bevel drawn as a box: a one-pixel outline of the control's rectangle, raised (top and left in
// the highlight colour, right and bottom in the shadow colour) or lowered (the other way round).
// The inside is not painted.
class TBevel : public QWidget, public TControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
};
