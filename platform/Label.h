// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Control.h"

#include <QLabel>

// A single line of text, left-aligned and not transparent, sized to its text.
// A label that its layout names the message line (MessageLine) is where the program puts its
// messages as it runs: each new caption set while its window is on the screen is announced to
// assistive technology, as a notification.
class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(TComponent* owner);

    QString Caption() const override { return caption_; }
    void SetCaption(const QString& caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool MessageLine() const { return messageLine_; }
    void SetMessageLine(bool messageLine) { messageLine_ = messageLine; }

    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;
    void Loaded() override { AdjustSize(); }

protected:
    void changeEvent(QEvent* event) override;
    void FontChanged() override { AdjustSize(); }

private:
    void AdjustSize();
    QString caption_;
    bool autoSize_ = true;
    bool messageLine_ = false;
    // The text and font last measured, and the size they gave.
    bool measured_ = false;
    QString measuredCaption_;
    QFont measuredFont_;
    QSize measuredSize_;
};
