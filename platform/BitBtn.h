// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Button.h"

#include <QPixmap>

enum class TBitBtnKind { bkCustom, bkClose };

// A button with a glyph to the left of its caption, both centred together 4 px apart. The close
// kind shows the stock close glyph and closes the window it stands on.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    // The glyph as drawn: the enabled image, or the greyed one.
    QPixmap Glyph(bool enabled) const { return enabled ? glyph_ : disabledGlyph_; }

    void Click() override;
    bool ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context) override;

    static constexpr int Spacing = 4;
    static constexpr int FocusInset = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
    QPixmap glyph_;
    QPixmap disabledGlyph_;
};
