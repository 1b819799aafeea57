// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Button.h"

#include "ErrorBox.h"
#include "LayoutContext.h"

#include <QJsonValue>
#include <QKeySequence>

using namespace Qt::StringLiterals;

TButton::TButton(TComponent* owner) : QPushButton(nullptr), TControl(owner, this)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setDefault(false);
    SetTabStop(true);
    connect(this, &QAbstractButton::clicked, this, [this] { ErrorBox::CallHandler([this] { Click(); }); });
}

void TButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    setText(caption);
    setShortcut(QKeySequence());
}

QChar TButton::Accelerator() const
{
    for (qsizetype i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != '&')
            continue;
        if (caption_[i + 1] != '&')
            return caption_[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}

bool TButton::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Caption"_s) SetCaption(context.String(name, value));
    else return TControl::ReadProperty(name, value, context);
    return true;
}
