// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <map>

// Where the story window's controls stand, read from the program's own stored layout and scaled
// the way the program scales it for the screen's density: the window font's height is scaled by
// the density ratio, the height of "0" in it is measured, and positions and sizes are scaled by
// the measured height over the recorded one (left and top directly, width and height through the
// right and bottom edges), each rounded to the nearest pixel.
class StoryLayout {
public:
    explicit StoryLayout(int screenDpi = 96);

    // The control's rectangle on the window's client area.
    QRect Rect(const QString& control) const;
    QString Caption(const QString& control) const;
    // A rectangle of the layout in the program's scaled pixels.
    QRect Scaled(const QRect& laidOut) const;
    int Scaled(int value) const;

    // The font the control draws with, on this screen (its face replaced as the program does).
    QFont FontOf(const QString& control) const;
    int Numerator() const { return numerator_; }
    int Denominator() const { return denominator_; }

    // The face the program puts in place of a face the machine lacks.
    static QString Substitute(const QString& face);

private:
    struct Entry {
        QRect laidOut; // on the parent's client area
        QString parent;
        QString caption;
        int fontHeight = 0;
        QString face;
        bool bold = false;
    };
    std::map<QString, Entry> controls_;
    int windowFontHeight_ = 0;
    QString windowFace_;
    int numerator_ = 1;
    int denominator_ = 1;
};
