// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Font.h"

#include <QFontMetrics>
#include <map>

std::optional<QColor> Colors::ByName(const QString& name)
{
    static const std::map<QString, QColor> table{
        {"clBlack", clBlack},         {"clNavy", clNavy},         {"clPurple", clPurple},
        {"clGreen", clGreen},         {"clOlive", clOlive},       {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight}, {"clBtnShadow", clBtnShadow},
        {"clWindowText", clWindowText},
    };
    auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

namespace {
// Faces from Debian's font packages whose metrics match the laid-out ones: Cantarell gives the
// text heights the layouts record (29 at 24 px, 13 at 11 px); Quicksand Bold fits "Nicolau" in a
// 97-px button; Leckerli One is a heavy display face close to the title's laid-out width. Qt
// takes a substitute only where the named face is not installed.
void InstallSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Cantarell"));
    QFont::insertSubstitution(QStringLiteral("VAGRounded BT"), QStringLiteral("Quicksand"));
    QFont::insertSubstitution(QStringLiteral("Standout"), QStringLiteral("Leckerli One"));
}
} // namespace

QFont TFont::ToQFont() const
{
    [[maybe_unused]] static const bool substituted = (InstallSubstitutes(), true);
    QFont font(Name);
    font.setPixelSize(Height < 0 ? -Height : Height);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    return font;
}

int TextHeight(const TFont& font)
{
    return QFontMetrics(font.ToQFont()).height();
}
