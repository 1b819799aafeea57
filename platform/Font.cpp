// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <map>
#include <optional>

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
// 97-px button; Leckerli One is a heavy display face close to the title's laid-out width.
struct Substitute {
    QLatin1StringView laidOut;
    QLatin1StringView standIn;
};
constexpr Substitute Substitutes[] = {
    {QLatin1StringView("MS Sans Serif"), QLatin1StringView("Cantarell")},
    {QLatin1StringView("VAGRounded BT"), QLatin1StringView("Quicksand")},
    {QLatin1StringView("Standout"), QLatin1StringView("Leckerli One")},
};

// The face a font asks Qt for: the laid-out one where the machine has it, else its stand-in,
// named directly. Given a face it does not have, Qt would first have fontconfig sort every
// installed face as a fallback for it, before it tried the stand-in; that sort grows with the
// fonts installed. Looked up once per face: the fonts the machine has do not change under a
// running program's layouts.
QString FaceToAsk(const QString& name)
{
    static std::map<QString, QString> asked;
    if (const auto it = asked.find(name); it != asked.end())
        return it->second;
    // Installed as Qt itself matches a name: a family of the font database, in any case.
    static const QStringList installed = QFontDatabase::families();
    QString face = name;
    for (const Substitute& s : Substitutes)
        if (name.compare(s.laidOut, Qt::CaseInsensitive) == 0 && !installed.contains(name, Qt::CaseInsensitive))
            face = s.standIn;
    asked.emplace(name, face);
    return face;
}

// Qt's own substitution table knows the stand-ins too, for a font made by the laid-out name
// anywhere else; it is consulted only where the named face is not installed.
void InstallSubstitutes()
{
    for (const Substitute& s : Substitutes)
        QFont::insertSubstitution(s.laidOut, s.standIn);
}
} // namespace

QFont TFont::ToQFont() const
{
    [[maybe_unused]] static const bool substituted = (InstallSubstitutes(), true);
    QFont font(FaceToAsk(Name));
    font.setPixelSize(Height < 0 ? -Height : Height);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    return font;
}

namespace {
// The window font's height, measured on the fonts' thread (Qt's font engines are its own there):
// the first window then loads no engine of that font only to scale its layout.
struct Measured {
    QFont font;
    int height = 0;
};
std::optional<Measured> windowFontAhead;
} // namespace

int TextHeight(const TFont& font)
{
    const QFont asked = font.ToQFont();
    if (windowFontAhead && windowFontAhead->font == asked)
        return windowFontAhead->height;
    return QFontMetrics(asked).height();
}

void MeasureWindowFontAhead()
{
    const QFont font = TFont().ToQFont();
    windowFontAhead = Measured{font, QFontMetrics(font).height()};
    // The first text Qt draws in an outline face such as this one also builds the table it blends
    // such text with, for every thread: drawn once here, into an image of its own, that is done
    // before the first window paints.
    QImage image(8, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(0, 12, QStringLiteral("0"));
}
