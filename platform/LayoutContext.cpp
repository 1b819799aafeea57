// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "LayoutContext.h"

#include "ClassInfo.h"
#include "Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

// Turns a layout's JSON values into typed ones and stops the reading with an EReadError at the
// first that does not fit. Each reader checks the JSON type before converting, and reports through
// BadValue, which adds the property and value and passes on to Fail, which adds the layout and
// object and throws. Neither returns, so the code after a failed check can rely on the value. The
// form and class info are held by reference and must outlive the context.
LayoutContext::LayoutContext(QString layoutName, TForm& form, const TClassInfo& info)
    : layoutName_(std::move(layoutName)), form_(form), info_(info)
{
}

void LayoutContext::Fail(const QString& what)
{
    QString where = layoutName_;
    // Until SetObject has given a name, only the layout is told. With one, a message reads like
    // "Main: Button1: property Width has an invalid value [7.5]".
    if (!object_.isEmpty())
        where += ": " + object_;
    throw EReadError((where + ": " + what).toStdString());
}

void LayoutContext::BadValue(const QString& property, const QJsonValue& value)
{
    // A JSON document holds only an array or an object at its top, so any value but a string is
    // wrapped in an array and shows in brackets.
    const QString shown = value.isString() ? '"' + value.toString() + '"'
                                           : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    Fail(QStringLiteral("property %1 has an invalid value %2").arg(property, shown));
}

int LayoutContext::Int(const QString& property, const QJsonValue& value)
{
    const double d = value.toDouble(std::nan(""));
    // 7.0 is taken as 7, while 7.5 and 2147483648 are refused. The range must be checked before
    // the cast, as converting a double that does not fit an int is undefined.
    if (!value.isDouble() || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX)
        BadValue(property, value);
    return static_cast<int>(d);
}

bool LayoutContext::Bool(const QString& property, const QJsonValue& value)
{
    if (!value.isBool())
        BadValue(property, value);
    return value.toBool();
}

QString LayoutContext::String(const QString& property, const QJsonValue& value)
{
    if (!value.isString())
        BadValue(property, value);
    return value.toString();
}

QColor LayoutContext::Color(const QString& property, const QJsonValue& value)
{
    const auto color = Colors::ByName(String(property, value));
    if (!color)
        BadValue(property, value);
    return *color;
}

TFont LayoutContext::Font(const QString& property, const QJsonValue& value)
{
    if (!value.isObject())
        BadValue(property, value);
    // Keys the object leaves out keep the values of a default TFont.
    TFont font;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // The inner readers get the dotted name, so an error names "Font.Height" and not just
        // "Font".
        const QString key = property + '.' + it.key();
        if (it.key() == u"Color"_s) font.Color = Color(key, it.value());
        else if (it.key() == u"Height"_s) font.Height = Int(key, it.value());
        else if (it.key() == u"Name"_s) font.Name = String(key, it.value());
        else if (it.key() == u"Style"_s) {
            if (!it.value().isArray())
                BadValue(key, it.value());
            // Styles are only ever switched on: an empty array changes nothing, a repeated name
            // has no further effect, and an unknown one is an error.
            for (const QJsonValue& s : it.value().toArray()) {
                const QString style = String(key, s);
                if (style == "fsBold") font.Bold = true;
                else if (style == "fsItalic") font.Italic = true;
                else if (style == "fsUnderline") font.Underline = true;
                else BadValue(key, s);
            }
        } else Fail(QStringLiteral("font has no property %1").arg(it.key()));
    }
    return font;
}

TNotifyEvent LayoutContext::NotifyHandler(const QString& property, const QJsonValue& value)
{
    const QString name = String(property, value);
    const TClassInfo::MethodEntry& method = Published(property, name);
    // A published method may lack this kind of handler, so finding the name is not enough; the
    // entry's maker is tested before it is called with the form.
    if (!method.notify)
        Fail(QStringLiteral("%1 names %2, which does not take a click").arg(property, name));
    return method.notify(form_);
}

TMouseMoveEvent LayoutContext::MouseMoveHandler(const QString& property, const QJsonValue& value)
{
    const QString name = String(property, value);
    const TClassInfo::MethodEntry& method = Published(property, name);
    if (!method.mouseMove)
        Fail(QStringLiteral("%1 names %2, which does not take a mouse move").arg(property, name));
    return method.mouseMove(form_);
}

// Looks the name up in the form's class info and returns the entry by reference, without copying
// it. Both handler readers come through here, so a name the class does not publish fails before
// its kind is considered.
const TClassInfo::MethodEntry& LayoutContext::Published(const QString& property, const QString& name)
{
    const auto* method = info_.FindMethod(name);
    if (!method)
        Fail(QStringLiteral("%1 names %2, which class %3 does not publish").arg(property, name, info_.ClassName()));
    return *method;
}
