// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Control.h"
#include "Mnemonic.h"

#include <QPushButton>

// A push button. Its caption's "&" marks the accelerator letter; the keyboard rules press the
// button by that letter, so Qt's own mnemonic is not registered.
class TButton : public QPushButton, public TControl {
public:
    explicit TButton(TComponent* owner);

    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption);
    // The caption as it is drawn, without its "&" marks.
    const QString& ShownCaption() const { return mnemonic_.shown; }
    // The accelerator letter, upper-cased, or a null character when the caption has none.
    QChar Accelerator() const { return mnemonic_.accelerator; }

    bool Windowed() const override { return true; }
    // Runs what a click on the button does.
    virtual void Click();
    // Presses the button as the user would: nothing happens while it is disabled.
    void Press() { click(); }

    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;

private:
    QString caption_;
    TMnemonic mnemonic_;
};
