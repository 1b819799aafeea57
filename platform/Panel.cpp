#include "Panel.h"

#include "LayoutReader.h"

#include <QJsonValue>
#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(TComponent* owner) : QWidget(nullptr), TWinControl(owner, this)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetAlign(TAlign align)
{
    align_ = align;
    AlignToParent();
}

QRect TPanel::InnerRect() const { return rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_); }

void TPanel::AlignToParent()
{
    if (align_ != TAlign::alClient || !Parent())
        return;
    const QWidget* area = Parent()->ClientWidget();
    SetBounds(0, 0, area->width(), area->height());
}

void TPanel::Loaded() { AlignToParent(); }

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    for (int i = 0; i < bevelWidth_; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
}

void TPanel::mouseMoveEvent(QMouseEvent* event)
{
    DoMouseMove(event);
    QWidget::mouseMoveEvent(event);
}

bool TPanel::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == "Align") {
        const QString s = context.String(name, value);
        if (s == "alNone") align_ = TAlign::alNone;
        else if (s == "alClient") align_ = TAlign::alClient;
        else context.BadValue(name, value);
        return true;
    }
    return TWinControl::ReadProperty(name, value, context);
}
