// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "LayoutReader.h"

#include "LayoutContext.h"

#include "Bevel.h"
#include "BitBtn.h"
#include "Button.h"
#include "ClassInfo.h"
#include "Exception.h"
#include "Form.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "Scaling.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using Factory = std::function<TControl*(TComponent* owner)>;

const std::map<QString, Factory>& ControlClasses()
{
    static const std::map<QString, Factory> classes{
        {"TPanel", [](TComponent* owner) -> TControl* { return new TPanel(owner); }},
        {"TLabel", [](TComponent* owner) -> TControl* { return new TLabel(owner); }},
        {"TButton", [](TComponent* owner) -> TControl* { return new TButton(owner); }},
        {"TBitBtn", [](TComponent* owner) -> TControl* { return new TBitBtn(owner); }},
        {"TImage", [](TComponent* owner) -> TControl* { return new TImage(owner); }},
        {"TBevel", [](TComponent* owner) -> TControl* { return new TBevel(owner); }},
    };
    return classes;
}

bool Structural(const QString& key) { return key == u"object"_s || key == u"class"_s || key == u"controls"_s; }

// The order an object's properties are applied in, whatever order its layout writes them in:
// first where it stands and how big it is (a window's client size too), then what the scaling
// step works from (the recorded density and text height, the fonts; ParentFont after Font, so
// that it has the last word on whose font the control shows), then its alignment, which places
// it from those bounds (once the whole layout is read and scaled, see Read). The others depend
// on none of these nor on one another, and follow in the order of their names.
constexpr std::array<QStringView, 11> AppliedFirst = {
    u"Left", u"Top", u"Width", u"Height", u"ClientWidth", u"ClientHeight",
    u"PixelsPerInch", u"TextHeight", u"Font", u"ParentFont",
    u"Align",
};

bool AppliedFirstName(const QString& key)
{
    return std::find(AppliedFirst.begin(), AppliedFirst.end(), key) != AppliedFirst.end();
}

class Reader {
public:
    Reader(TForm& form, const TClassInfo& info, const QString& layoutName)
        : form_(form), info_(info), context_(layoutName, form, info)
    {
    }

    void Read(const QByteArray& json, int screenPpi)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            context_.Fail(QStringLiteral("not a readable layout (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
        if (!doc.isObject())
            context_.Fail("not a readable layout (no object at the top)");
        const QJsonObject root = doc.object();
        const QString cls = root.value("class").toString();
        if (cls != info_.ClassName())
            context_.Fail(QStringLiteral("describes class \"%1\", not %2").arg(cls, info_.ClassName()));
        const QString name = root.value("object").toString();
        if (name.isEmpty())
            context_.Fail("the window has no name");
        form_.SetName(name);
        context_.SetObject(name);
        // Nothing is aligned while the layout is read: the bounds the layout records are scaled
        // first, then every control is aligned from them, below.
        form_.SetLoading(true);
        ReadProperties(root, form_, cls);
        ReadChildren(root, form_);
        context_.SetObject(name);

        for (const auto& field : info_.Fields())
            if (!bound_.contains(field.name))
                context_.Fail(QStringLiteral("no control for the field %1").arg(field.name));

        Scale(screenPpi);
        form_.ForEachControl([](TControl* c) {
            c->SetLoading(false);
            c->Loaded();
        });
        form_.SetLoading(false);
        // Each control that holds others aligns its own, the window first and every holder before
        // those it holds, so that each aligns inside its parent's final bounds. A holder that is
        // not aligned itself is never moved by its parent's alignment: it aligns here.
        form_.AlignControls();
        form_.ForEachControl([](TControl* c) {
            if (auto* holder = dynamic_cast<TWinControl*>(c))
                holder->AlignControls();
        });

        if (!context_.activeControl_.isEmpty()) {
            TControl* active = form_.FindControl([this](TControl* c) { return c->Name() == context_.activeControl_; });
            if (!active)
                context_.Fail(QStringLiteral("ActiveControl names %1, which is not on the window").arg(context_.activeControl_));
            form_.SetActiveControl(active);
        }
    }

private:
    // The object's own properties, in the order AppliedFirst declares.
    void ReadProperties(const QJsonObject& object, TControl& target, const QString& cls)
    {
        const auto read = [&](const QString& name, const QJsonValue& value) {
            if (!target.ReadProperty(name, value, context_))
                context_.Fail(QStringLiteral("class %1 has no property %2").arg(cls, name));
        };
        for (const QStringView name : AppliedFirst)
            if (const auto it = object.constFind(name); it != object.constEnd())
                read(it.key(), it.value());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!Structural(it.key()) && !AppliedFirstName(it.key()))
                read(it.key(), it.value());
    }

    void ReadChildren(const QJsonObject& object, TWinControl& parent)
    {
        const QJsonValue children = object.value("controls");
        if (children.isUndefined())
            return;
        if (!children.isArray())
            context_.Fail("controls is not a list");
        for (const QJsonValue& child : children.toArray()) {
            if (!child.isObject())
                context_.Fail("a control is not an object");
            ReadControl(child.toObject(), parent);
        }
    }

    void ReadControl(const QJsonObject& object, TWinControl& parent)
    {
        const QString name = object.value("object").toString();
        const QString cls = object.value("class").toString();
        context_.SetObject(name);
        if (name.isEmpty())
            context_.Fail("a control has no name");
        if (bound_.contains(name))
            context_.Fail("a second control of this name");
        const auto factory = ControlClasses().find(cls);
        if (factory == ControlClasses().end())
            context_.Fail(QStringLiteral("unknown class %1").arg(cls));
        const auto* field = info_.FindField(name);
        if (!field)
            context_.Fail(QStringLiteral("class %1 has no field for it").arg(info_.ClassName()));

        TControl* control = factory->second(&form_);
        control->SetLoading(true);
        control->SetName(name);
        control->SetParent(&parent);
        if (!field->bind(form_, control))
            context_.Fail(QStringLiteral("the field is not of class %1").arg(cls));
        bound_.insert(name);

        ReadProperties(object, *control, cls);

        if (object.contains("controls")) {
            auto* holder = dynamic_cast<TWinControl*>(control);
            if (!holder)
                context_.Fail(QStringLiteral("class %1 cannot hold controls").arg(cls));
            ReadChildren(object, *holder);
        }
    }

    void Scale(int screenPpi)
    {
        const int ppi = form_.PixelsPerInch();
        const int recorded = form_.LayoutTextHeight();
        if (ppi <= 0 || recorded <= 0)
            return;
        if (context_.windowFont_ && ppi != screenPpi) {
            TFont font = form_.Font();
            font.Height = Scaling::FontHeightForDensity(font.Height, ppi, screenPpi);
            form_.SetFont(font);
        }
        const int measured = TextHeight(form_.Font());
        if (measured != recorded) {
            form_.ForEachControl([&](TControl* c) { c->ChangeScale(measured, recorded); });
            if (context_.clientWidth_)
                context_.clientWidth_ = Scaling::MulDiv(*context_.clientWidth_, measured, recorded);
            if (context_.clientHeight_)
                context_.clientHeight_ = Scaling::MulDiv(*context_.clientHeight_, measured, recorded);
        }
        if (context_.clientWidth_ || context_.clientHeight_)
            form_.SetClientSize(context_.clientWidth_.value_or(form_.ClientWidth()),
                                context_.clientHeight_.value_or(form_.ClientHeight()));
    }

    TForm& form_;
    const TClassInfo& info_;
    LayoutContext context_;
    QSet<QString> bound_;
};

} // namespace

int LayoutReader::ScreenPixelsPerInch()
{
    // Where Qt scales the windows (by Xft.dpi, QT_SCREEN_SCALE_FACTORS or QT_SCALE_FACTOR) its
    // scaling is the screen's density, for text, pictures and glyphs at once: a layout is read at
    // the density of Qt's logical pixel, whatever logical density Qt reports for text sized in
    // points (under a screen factor with its scaling switched off, 48 for a factor of 2, which
    // would halve the fonts Qt then doubles). Where Qt leaves the pixels as they are, the density
    // is the screen's own, as Qt reports it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QtLogicalPixelsPerInch;
    if (!qFuzzyCompare(screen->devicePixelRatio(), 1.0))
        return QtLogicalPixelsPerInch;
    return qRound(screen->logicalDotsPerInchY());
}

void LayoutReader::Read(TForm& form, const TClassInfo& info, const QByteArray& json, const QString& layoutName,
                        int screenPixelsPerInch)
{
    Reader(form, info, layoutName).Read(json, screenPixelsPerInch);
}

void LayoutReader::ReadResource(TForm& form, const TClassInfo& info)
{
    const QString name = info.ClassName() + ".json";
    QFile file(":/layouts/" + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("%1: no layout is stored for class %2").arg(name, info.ClassName()).toStdString());
    Read(form, info, file.readAll(), name, ScreenPixelsPerInch());
}
