// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Button.h"

#include "ErrorBox.h"
#include "LayoutContext.h"

#include <QJsonValue>
#include <QKeySequence>

using namespace Qt::StringLiterals;

// Routes clicks, whether from the mouse or from Press, through Qt's clicked signal to the virtual
// Click, wrapped in CallHandler so that an exception thrown by OnClick is reported instead of
// unwinding into Qt.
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
    mnemonic_ = ReadMnemonic(caption);
    setText(caption);
    // setText has just registered the "&" letter as a shortcut, so the clearing must come after
    // it.
    setShortcut(QKeySequence());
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
