// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Bevel.h"

#include "LayoutContext.h"

#include <QJsonValue>
#include <QPainter>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

// Draws a one-pixel box and takes its shape and style from the stored layout. A style read there
// goes through SetStyle, which asks for the repaint that shows it.
TBevel::TBevel(TComponent* owner) : QWidget(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    // Only schedules a paint event, so several changes in a row cost one repaint.
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // No fill brush is passed, so what lies inside the outline stays as it was.
    qDrawShadePanel(&p, rect(), palette(), style_ == TBevelStyle::bsLowered, 1);
}

bool TBevel::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Shape"_s)
        shape_ = context.Enum<TBevelShape>(name, value, {{u"bsBox", TBevelShape::bsBox}});
    else if (name == u"Style"_s)
        SetStyle(context.Enum<TBevelStyle>(name, value, {{u"bsLowered", TBevelStyle::bsLowered},
                                                         {u"bsRaised", TBevelStyle::bsRaised}}));
    else return TControl::ReadProperty(name, value, context);
    return true;
}
