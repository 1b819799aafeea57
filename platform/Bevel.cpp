// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Bevel.h"

#include "LayoutContext.h"

#include <QJsonValue>
#include <QPainter>

using namespace Qt::StringLiterals;

TBevel::TBevel(TComponent* owner) : QWidget(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    const QRect r = rect();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const bool raised = style_ == TBevelStyle::bsRaised;
    // Top and left first, so that the bottom and right edges own the far corners.
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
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
