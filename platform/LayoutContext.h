// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "ClassInfo.h"
#include "Events.h"
#include "Font.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <utility>

class QJsonValue;
class TForm;

// What a control needs while it reads its properties: typed values, handlers looked up in the
// form's published methods, and errors that name the layout, the object and the property.
class LayoutContext {
public:
    LayoutContext(QString layoutName, TForm& form, const TClassInfo& info);

    int Int(const QString& property, const QJsonValue& value);
    bool Bool(const QString& property, const QJsonValue& value);
    QString String(const QString& property, const QJsonValue& value);
    QColor Color(const QString& property, const QJsonValue& value);
    TFont Font(const QString& property, const QJsonValue& value);
    TNotifyEvent NotifyHandler(const QString& property, const QJsonValue& value);
    TMouseMoveEvent MouseMoveHandler(const QString& property, const QJsonValue& value);
    // A value of an enumeration, named as in `names`; any other name is an invalid value.
    template <class E>
    E Enum(const QString& property, const QJsonValue& value, std::initializer_list<std::pair<QStringView, E>> names)
    {
        const QString given = String(property, value);
        for (const auto& [name, e] : names)
            if (given == name)
                return e;
        BadValue(property, value);
    }

    [[noreturn]] void BadValue(const QString& property, const QJsonValue& value);
    [[noreturn]] void Fail(const QString& what);

    void RecordClientWidth(int width) { clientWidth_ = width; }
    void RecordClientHeight(int height) { clientHeight_ = height; }
    void RecordWindowFont() { windowFont_ = true; }
    void RecordActiveControl(const QString& name) { activeControl_ = name; }

    void SetObject(const QString& name) { object_ = name; }

    std::optional<int> clientWidth_;
    std::optional<int> clientHeight_;
    bool windowFont_ = false;
    QString activeControl_;

private:
    // The method of the form's class that `property` names; an error if the class publishes none.
    const TClassInfo::MethodEntry& Published(const QString& property, const QString& name);

    QString layoutName_;
    QString object_;
    TForm& form_;
    const TClassInfo& info_;
};
