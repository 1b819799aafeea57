#include "Label.h"

#include "LayoutReader.h"

#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>

TLabel::TLabel(TComponent* owner) : QLabel(nullptr), TControl(owner, this)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    setText(caption);
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (!autoSize_)
        return;
    // An empty label keeps the size of one blank, so it can still be seen and clicked.
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(caption_.isEmpty() ? QStringLiteral(" ") : caption_);
    if (width != Width() || metrics.height() != Height())
        SetBounds(Left(), Top(), width, metrics.height());
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustSize();
}

void TLabel::mouseMoveEvent(QMouseEvent* event)
{
    DoMouseMove(event);
    QLabel::mouseMoveEvent(event);
}

bool TLabel::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == "Caption") SetCaption(context.String(name, value));
    else if (name == "AutoSize") SetAutoSize(context.Bool(name, value));
    else return TControl::ReadProperty(name, value, context);
    return true;
}
