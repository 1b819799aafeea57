// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

// Looking at screenshots: what is drawn where, in the colours of the program's classic look.
namespace Picture {

inline const QColor Face(192, 192, 192);
inline const QColor Navy(0, 0, 128);

// Pixels that differ from the background colour by more than `threshold` (sum over channels).
bool IsInk(QRgb pixel, const QColor& background, int threshold = 90);
// The bounding box of the ink in `image`; empty if there is none.
QRect InkBox(const QImage& image, const QColor& background = Face);
// How many pixels of `image` are within `tolerance` of `colour`.
int CountNear(const QImage& image, const QColor& colour, int tolerance);
bool Uniform(const QImage& image);

// Draws `text` as a label of the program would: in `font` and `colour` on the button face.
QImage RenderText(const QString& text, const QFont& font, const QColor& colour = Navy);
// How alike the ink of two pictures of a text is, once their ink boxes are laid over each
// other: intersection over union of the ink masks, 0 to 1 (0 when the boxes' sizes differ by
// more than `sizeSlack` pixels).
double InkLikeness(const QImage& a, const QImage& b, int sizeSlack = 2);

// The share of pixels on the dotted focus rectangle a focused button shows a few pixels
// inside its edge that are drawn dark; about half when it is there, nothing when not.
double FocusRing(const QImage& button);

// Where `pattern` (a crop taken earlier) now stands in `screen`: the offset from `from`, within
// `range` pixels each way, at which the pattern's pixels that lie on the screen agree best (nine
// in ten at least, since another control may cover part of it).
std::optional<QPoint> FindShift(const QImage& screen, const QImage& pattern, QPoint from, int range);

// The share of the image's pixels that are not the face colour.
double InkShare(const QImage& image);

} // namespace Picture
