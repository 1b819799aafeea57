// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Label.h"

#include "Accessibility.h"
#include "LayoutContext.h"

#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>

using namespace Qt::StringLiterals;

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
    const bool changed = caption != caption_;
    caption_ = caption;
    setText(caption);
    AdjustSize();
    // As a live region does: a new text is told, the same text set again is not.
    if (messageLine_ && changed && isVisible())
        Accessibility::Announce(this);
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::AdjustSize()
{
    // Measuring shapes the whole text: a label whose layout is being read is measured once, when
    // it has its caption and its font (Loaded), and after that only when either has changed.
    if (!autoSize_ || Loading())
        return;
    const QFont& current = font();
    if (!measured_ || measuredCaption_ != caption_ || measuredFont_ != current) {
        // An empty label keeps the size of one blank, so it can still be seen and clicked.
        const QFontMetrics metrics(current);
        measuredSize_ = QSize(metrics.horizontalAdvance(caption_.isEmpty() ? QStringLiteral(" ") : caption_),
                              metrics.height());
        measuredCaption_ = caption_;
        measuredFont_ = current;
        measured_ = true;
    }
    if (measuredSize_.width() != Width() || measuredSize_.height() != Height())
        SetBounds(Left(), Top(), measuredSize_.width(), measuredSize_.height());
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustSize();
}

bool TLabel::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Caption"_s) SetCaption(context.String(name, value));
    else if (name == u"AutoSize"_s) SetAutoSize(context.Bool(name, value));
    else if (name == u"MessageLine"_s) SetMessageLine(context.Bool(name, value));
    else return TControl::ReadProperty(name, value, context);
    return true;
}
