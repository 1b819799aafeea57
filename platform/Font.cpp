#include "Font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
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

QString SubstituteFace(const QString& face)
{
    // Faces from Debian's font packages whose metrics match the laid-out ones: Cantarell gives the
    // text heights the layouts record (29 at 24 px, 13 at 11 px); Quicksand Bold fits "Nicolau" in a
    // 97-px button; Leckerli One is a heavy display face close to the title's laid-out width.
    static const std::map<QString, QString> table{
        {"MS Sans Serif", "Cantarell"},
        {"VAGRounded BT", "Quicksand"},
        {"Standout", "Leckerli One"},
    };
    // Asking the font database whether a face is installed runs fontconfig's whole substitution
    // every time, and every control with a font of its own asks: remember the answer until the
    // database changes.
    static std::map<QString, QString> resolved;
    static bool watching = false;
    if (!watching && qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { resolved.clear(); });
        QObject::connect(qGuiApp, &QObject::destroyed, [] {
            resolved.clear();
            watching = false;
        });
        watching = true;
    }
    if (auto known = resolved.find(face); known != resolved.end())
        return known->second;
    QString result = face;
    if (!QFontDatabase::hasFamily(face))
        if (auto it = table.find(face); it != table.end())
            result = it->second;
    if (watching)
        resolved.emplace(face, result);
    return result;
}

QFont TFont::ToQFont() const
{
    QFont font(SubstituteFace(Name));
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
