// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// Colours by their classic names. The system colours are those of the classic look (see
// ClassicLook.cpp, which makes them the application's palette).
namespace Colors {
inline const QColor clBlack{0, 0, 0};
inline const QColor clNavy{0, 0, 128};
inline const QColor clPurple{128, 0, 128};
inline const QColor clGreen{0, 128, 0};
inline const QColor clOlive{128, 128, 0};
inline const QColor clBtnFace{192, 192, 192};
inline const QColor clBtnHighlight{255, 255, 255};
inline const QColor clBtnShadow{128, 128, 128};
inline const QColor cl3DDkShadow{0, 0, 0};
inline const QColor clWindowText{0, 0, 0};

// The colour a layout names, or nothing for a name we do not know.
std::optional<QColor> ByName(const QString& name);
}

// A font as a layout describes it: a negative Height is the character height in pixels.
struct TFont {
    QColor Color = Colors::clWindowText;
    int Height = -11;
    QString Name = "MS Sans Serif";
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const TFont&) const = default;

    // The Qt font for this one. A face the machine lacks is replaced by its stand-in from Debian's
    // font packages (see Font.cpp).
    QFont ToQFont() const;
};

// The height of the text "0" in the font, as the layouts record it.
int TextHeight(const TFont& font);

// Measures the height of a window's own font (a TFont as it comes, which most layouts keep) ahead
// of the first window, for TextHeight to give back, and draws it once off the screen so that Qt's
// table for blending such text is made. Called by the fonts' thread at start, before the program
// makes any font (QtStart::Settle waits for it), so nothing else uses fonts meanwhile.
void MeasureWindowFontAhead();
