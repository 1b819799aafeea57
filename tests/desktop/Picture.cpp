// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

namespace Picture {

// The difference is summed over red, green and blue, with alpha left out, and must exceed the
// threshold. At the default of 90, a pixel 30 off in each channel is still background and one 31
// off is ink.
bool IsInk(QRgb p, const QColor& bg, int threshold)
{
    return std::abs(qRed(p) - bg.red()) + std::abs(qGreen(p) - bg.green()) + std::abs(qBlue(p) - bg.blue())
           > threshold;
}

QRect InkBox(const QImage& image, const QColor& background)
{
    // The box starts inside out, so the first ink pixel sets all four sides. If right is still -1
    // at the end, no ink was met, as in a null image.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y), background)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // QRect's corners are inclusive: a single ink pixel at (5, 7) gives a box of 1 by 1.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Near is the reverse of ink, so a pixel whose summed difference equals the tolerance still
// counts.
int CountNear(const QImage& image, const QColor& colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!IsInk(image.pixel(x, y), colour, tolerance))
                ++n;
    return n;
}

bool Uniform(const QImage& image)
{
    // A null image has no pixel (0, 0) to compare with.
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

QImage RenderText(const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(Face);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes the baseline, hence the ascent; the size above leaves 4 pixels on every side.
    painter.drawText(4, 4 + metrics.ascent(), text);
    return image;
}

double InkLikeness(const QImage& a, const QImage& b, int sizeSlack)
{
    const QRect ba = InkBox(a);
    const QRect bb = InkBox(b);
    if (ba.isEmpty() || bb.isEmpty())
        return 0;
    if (std::abs(ba.width() - bb.width()) > sizeSlack || std::abs(ba.height() - bb.height()) > sizeSlack)
        return 0;
    // Rendering may differ by a pixel of placement: take the best of small nudges.
    double best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int both = 0, either = 0;
            // The loops start one pixel before the boxes and run past the larger one, so ink moved
            // by a nudge is still counted.
            const int w = std::max(ba.width(), bb.width()) + 2;
            const int h = std::max(ba.height(), bb.height()) + 2;
            for (int y = -1; y < h; ++y)
                for (int x = -1; x < w; ++x) {
                    const QPoint pa = ba.topLeft() + QPoint(x, y);
                    const QPoint pb = bb.topLeft() + QPoint(x + dx, y + dy);
                    // The margin may reach outside the picture, where there is no pixel to read;
                    // such points count as no ink.
                    const bool ia = a.rect().contains(pa) && IsInk(a.pixel(pa), Face);
                    const bool ib = b.rect().contains(pb) && IsInk(b.pixel(pb), Face);
                    both += ia && ib;
                    either += ia || ib;
                }
            // With 30 points inked in both and 40 in either, the likeness is 0.75.
            if (either > 0)
                best = std::max(best, double(both) / either);
        }
    return best;
}

double FocusRing(const QImage& button)
{
    // The ring lies 3 or 4 pixels inside the edge, depending on the button's kind.
    double best = 0;
    // Each depth is measured by itself and the best share kept. Deeper rings only get smaller, so
    // the first one too small ends the search.
    for (int inset = 2; inset <= 5; ++inset) {
        const QRect ring = button.rect().adjusted(inset, inset, -inset, -inset);
        if (ring.width() < 4 || ring.height() < 4)
            break;
        int dark = 0, all = 0;
        auto look = [&](int x, int y) {
            ++all;
            const QRgb p = button.pixel(x, y);
            dark += qGray(p) < 100;
        };
        // Two pixels at each end are left out, so no corner is counted twice. For a button of 75
        // by 25, the ring at inset 3 is 69 by 19: 130 points along top and bottom and 30 down the
        // sides, so 80 dark ones give 0.5.
        for (int x = ring.left() + 2; x < ring.right() - 1; ++x) {
            look(x, ring.top());
            look(x, ring.bottom());
        }
        for (int y = ring.top() + 2; y < ring.bottom() - 1; ++y) {
            look(ring.left(), y);
            look(ring.right(), y);
        }
        best = std::max(best, double(dark) / all);
    }
    return best;
}

std::optional<QPoint> FindShift(const QImage& screen, const QImage& pattern, QPoint from, int range)
{
    // Another control may stand over part of it: nine in ten of its visible pixels must agree.
    std::optional<QPoint> best;
    double bestShare = 0.9;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx) {
            const QPoint at = from + QPoint(dx, dy);
            const QRect onScreen = QRect(at, pattern.size()).intersected(screen.rect());
            const int visible = onScreen.width() * onScreen.height();
            // At least a third of the pattern must be on the screen: of 900 pixels, 300 are enough
            // and 299 are not. This also keeps a pattern lying wholly outside from a division by
            // zero below.
            if (visible * 3 < pattern.width() * pattern.height())
                continue;
            // The bar rises with each match. With 1005 visible pixels the first bar of 0.9 lets
            // 100 differ; after a perfect match none may, and the row loop gives up as soon as the
            // limit is passed.
            const int allowed = int(visible * (1 - bestShare));
            int differing = 0;
            for (int y = onScreen.top(); differing <= allowed && y <= onScreen.bottom(); ++y)
                for (int x = onScreen.left(); x <= onScreen.right(); ++x)
                    if (screen.pixel(x, y) != pattern.pixel(x - at.x(), y - at.y()) && ++differing > allowed)
                        break;
            const double share = 1 - double(differing) / visible;
            // Among equally good offsets the last one scanned wins.
            if (differing <= allowed && share >= bestShare) {
                bestShare = share;
                best = QPoint(dx, dy);
            }
        }
    return best;
}

double InkShare(const QImage& image)
{
    int ink = 0;
    // The threshold is lower than IsInk's default, so fainter marks count: a pixel 11 off in each
    // channel is ink here but not for InkBox.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += IsInk(image.pixel(x, y), Face, 30);
    return double(ink) / std::max(1, image.width() * image.height());
}

} // namespace Picture
