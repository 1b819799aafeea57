#include "Bevel.h"

#include "LayoutReader.h"

#include <QJsonValue>
#include <QMouseEvent>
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

void TBevel::mouseMoveEvent(QMouseEvent* event)
{
    DoMouseMove(event);
    QWidget::mouseMoveEvent(event);
}

bool TBevel::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Shape"_s) {
        if (context.String(name, value) != QStringLiteral("bsBox"))
            context.BadValue(name, value);
        shape_ = TBevelShape::bsBox;
    } else if (name == u"Style"_s) {
        const QString s = context.String(name, value);
        if (s == u"bsLowered"_s) SetStyle(TBevelStyle::bsLowered);
        else if (s == u"bsRaised"_s) SetStyle(TBevelStyle::bsRaised);
        else context.BadValue(name, value);
    } else return TControl::ReadProperty(name, value, context);
    return true;
}
