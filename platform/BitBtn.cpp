// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "BitBtn.h"

#include "Form.h"
#include "Image.h"
#include "LayoutContext.h"

#include <QBitmap>
#include <QImage>
#include <QJsonValue>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

using namespace Qt::StringLiterals;

namespace {
// The stock glyphs hold the normal and the greyed image side by side; the colour of the
// bottom-left pixel (olive) is the background and is drawn transparent.
void LoadStockGlyph(const QString& path, QPixmap& normal, QPixmap& greyed)
{
    // Every button of a kind shows the same two images: cut them once, not per button.
    const QString normalKey = path + QStringLiteral("#normal");
    const QString greyedKey = path + QStringLiteral("#greyed");
    // The cache may drop either image on its own, so unless both are found both are cut again.
    if (QPixmapCache::find(normalKey, &normal) && QPixmapCache::find(greyedKey, &greyed))
        return;
    const QImage strip = ReadStoredPicture(path);
    // Nothing is cached for a picture that can't be read, so the next call tries again.
    if (strip.isNull())
        return;
    // Each image is a square as high as the strip: one of 36 by 18 pixels gives size 18, with the
    // images starting at x 0 and x 18.
    const int size = strip.height();
    auto cut = [&](int index) {
        const QImage image = strip.copy(index * size, 0, size, size).convertToFormat(QImage::Format_ARGB32);
        QPixmap pixmap = QPixmap::fromImage(image);
        // The image's mask sets the bits of the background's pixels; as the pixmap's bitmap, they
        // are the transparent ones.
        pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, size - 1), Qt::MaskInColor)));
        return pixmap;
    };
    normal = cut(0);
    // A strip too narrow for a second square has no greyed image, so the normal one serves for
    // both.
    greyed = strip.width() >= 2 * size ? cut(1) : normal;
    QPixmapCache::insert(normalKey, normal);
    QPixmapCache::insert(greyedKey, greyed);
}
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    if (kind_ == TBitBtnKind::bkClose)
        LoadStockGlyph(QStringLiteral(":/platform/close-glyph.xpm"), glyph_, disabledGlyph_);
    update();
}

void TBitBtn::Click()
{
    // A close button returns here even when it has no parent form, so TButton::Click never runs
    // for it.
    if (kind_ == TBitBtnKind::bkClose) {
        if (TForm* form = ParentForm())
            form->Close();
        return;
    }
    TButton::Click();
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With text, icon and focus taken out of the option, the style draws the bare button alone;
    // the rest is placed by hand below.
    option.text.clear();
    option.icon = QIcon();
    option.state &= ~QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const bool enabled = isEnabled();
    const QPixmap glyph = Glyph(enabled);
    const QFontMetrics metrics(font());
    // Measured on the caption as shown, since an "&" marking the accelerator takes up no room on
    // the button.
    const int textWidth = metrics.horizontalAdvance(ShownCaption());
    const int glyphWidth = glyph.isNull() ? 0 : glyph.width();
    // The gap counts only between a glyph and a text; with either one missing, the other is
    // centred alone.
    const int gap = glyphWidth > 0 && textWidth > 0 ? Spacing : 0;
    // Moves glyph and text one pixel right and down while the button is held.
    const int pressed = isDown() ? 1 : 0;
    // Centres glyph, gap and text as one block. If Spacing were 4, a button 75 wide with an 18
    // pixel glyph and 30 pixels of text would give (75 - 52) / 2 = 11, and the text would start at
    // 33.
    int x = (width() - (glyphWidth + gap + textWidth)) / 2 + pressed;
    if (!glyph.isNull()) {
        p.drawPixmap(x, (height() - glyph.height()) / 2 + pressed, glyph);
        x += glyphWidth + gap;
    }
    const QRect textRect(x, pressed, textWidth + 1, height());
    // Takes the caption with its "&", which TextShowMnemonic turns into the underline.
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          enabled, Caption(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// Kind is read here and goes through SetKind, so the glyph is loaded along with it; other names
// are left to TButton.
bool TBitBtn::ReadProperty(const QString& name, const QJsonValue& value, LayoutContext& context)
{
    if (name == u"Kind"_s) {
        SetKind(context.Enum<TBitBtnKind>(name, value, {{u"bkClose", TBitBtnKind::bkClose},
                                                        {u"bkCustom", TBitBtnKind::bkCustom}}));
        return true;
    }
    return TButton::ReadProperty(name, value, context);
}
