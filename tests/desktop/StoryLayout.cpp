// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StoryLayout.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <stdexcept>

namespace {
// Computes where the story window's controls should stand and which fonts their texts should have,
// from the stored layout, a screen density and Qt's font metrics. The constructor first derives
// the ratio numerator_/denominator_ and then flattens the nested controls into a map by name,
// because their font heights already need that ratio. Later queries scale the stored rectangles
// and add the parents' offsets without reading the file again. Scaling rounds halves away from
// zero, so 45 at 3/2 gives 68.
int MulDiv(int value, int numerator, int denominator)
{
    return int(std::lround(double(value) * numerator / denominator));
}
} // namespace

QString StoryLayout::Substitute(const QString& face)
{
    // The faces Debian's font packages give for the ones the layouts name.
    if (face == "MS Sans Serif")
        return "Cantarell";
    if (face == "VAGRounded BT")
        return "Quicksand";
    if (face == "Standout")
        return "Leckerli One";
    return face;
}

StoryLayout::StoryLayout(int screenDpi)
{
    QFile file(STORY_LAYOUT_PATH);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " STORY_LAYOUT_PATH);
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject windowFont = root["Font"].toObject();
    windowFace_ = windowFont["Name"].toString();
    const int ppi = root["PixelsPerInch"].toInt();
    const int recorded = root["TextHeight"].toInt();
    windowFontHeight_ = windowFont["Height"].toInt();
    // A height of -11 recorded at 96 becomes -22 at 192.
    if (ppi != screenDpi)
        windowFontHeight_ = MulDiv(windowFontHeight_, screenDpi, ppi);
    QFont measuredFont(Substitute(windowFace_));
    // The stored height may be negative, but a pixel size must be positive.
    measuredFont.setPixelSize(std::abs(windowFontHeight_));
    const int measured = QFontMetrics(measuredFont).height();
    // Equal heights leave the ratio at 1/1. A measured 26 over a recorded 13 doubles the layout.
    if (measured != recorded) {
        numerator_ = measured;
        denominator_ = recorded;
    }

    // A std::function, because the lambda has to call itself for nested controls.
    std::function<void(const QJsonArray&, const QString&)> read = [&](const QJsonArray& list, const QString& parent) {
        for (const auto& value : list) {
            const QJsonObject o = value.toObject();
            Entry e;
            e.laidOut = QRect(o["Left"].toInt(), o["Top"].toInt(), o["Width"].toInt(), o["Height"].toInt());
            e.parent = parent;
            e.caption = o["Caption"].toString();
            // Otherwise fontHeight stays 0, which FontOf takes as the sign to use the window's
            // font.
            if (o.contains("Font") && o["ParentFont"] == false) {
                const QJsonObject f = o["Font"].toObject();
                e.fontHeight = MulDiv(f["Height"].toInt(), numerator_, denominator_);
                e.face = f["Name"].toString();
                e.bold = f["Style"].toArray().contains("fsBold");
            }
            const QString name = o["object"].toString();
            controls_[name] = e;
            read(o["controls"].toArray(), name);
        }
    };
    read(root["controls"].toArray(), QString());
}

int StoryLayout::Scaled(int value) const { return MulDiv(value, numerator_, denominator_); }

QRect StoryLayout::Scaled(const QRect& r) const
{
    const int left = Scaled(r.x());
    const int top = Scaled(r.y());
    // Scaling the edges keeps neighbours touching: at 3/2, x = 1 and width 1 give edges 2 and 3,
    // so width 1, where scaling the width itself would give 2.
    return QRect(left, top, Scaled(r.x() + r.width()) - left, Scaled(r.y() + r.height()) - top);
}

QRect StoryLayout::Rect(const QString& control) const
{
    const auto it = controls_.find(control);
    if (it == controls_.end())
        throw std::invalid_argument("no control " + control.toStdString() + " in the layout");
    QRect r = Scaled(it->second.laidOut);
    // Recurses up to the top-level control, whose parent is empty; each level is rounded on its
    // own before the offsets are added.
    if (!it->second.parent.isEmpty())
        r.translate(Rect(it->second.parent).topLeft());
    return r;
}

QString StoryLayout::Caption(const QString& control) const { return controls_.at(control).caption; }

QFont StoryLayout::FontOf(const QString& control) const
{
    // An unknown name throws std::out_of_range here, not the std::invalid_argument that Rect
    // throws.
    const Entry& e = controls_.at(control);
    QFont font(Substitute(e.fontHeight ? e.face : windowFace_));
    font.setPixelSize(std::abs(e.fontHeight ? e.fontHeight : windowFontHeight_));
    font.setBold(e.fontHeight ? e.bold : false);
    return font;
}
