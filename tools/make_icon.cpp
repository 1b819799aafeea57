// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// make_icon: draws the application icon of Trocelo em vandrim, a round
// badge with the sun setting over the sea, and writes it as PNG:
//
//   make_icon [output.png]        (default: resources/trocelo.png)
//
// One 32x32 picture in the 16-colour VGA palette, indexed (8 bits per pixel),
// with one more palette entry, fully transparent, outside the badge. The
// program stores this file as its icon MAINICON, which Qt reads with its own
// PNG decoder (no plug-in).
//
//   make_icon --theme MAINICON.png FOLDER
//
// writes the icon theme's copies of that picture, for menus, launchers and
// software centres: FOLDER/<n>x<n>/apps/trocelo.png for every size of
// kThemeSizes, and FOLDER/scalable/apps/trocelo.svg. Every copy is made of the
// picture's own pixels, each one a square of whole pixels, so that the pixel
// art stays sharp at every size:
//   - 64, 128 and 256: each pixel 2, 4 and 8 pixels wide;
//   - 16: each 2x2 block of the picture becomes one pixel: the rim where the
//     block holds some of the rim and lies mostly inside the badge (so the
//     outline stays closed), else the colour the block shows most;
//   - 22 and 24: the 16-pixel copy, centred on a transparent square;
//   - 48: the 32-pixel picture itself, centred (1.5 pixels each would blur it,
//     and the 16-pixel copy three times over loses the glitter and the waves);
//   - the SVG: one square per pixel (runs of one colour along a row joined),
//     drawn with crisp edges.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

namespace {

constexpr int kSize = 32;
constexpr int kTransparent = -1;

struct Rgb {
    std::uint8_t r, g, b;
};

// The classic 16-colour VGA palette, in its usual order.
enum Colour : int {
    Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver,
    Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White,
};

constexpr std::array<Rgb, 16> kVga = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

using Image = std::array<int, kSize * kSize>;  // top-down; palette index or kTransparent

constexpr int kHorizon = 18;  // first row of sea

// Glitter under the sun: for each sea row, the half-length of the yellow
// streak (0: none). Streaks shrink towards the bottom of the badge.
constexpr std::array<int, kSize - kHorizon> kGlitter = {
    0, 7, 0, 5, 0, 4, 0, 3, 0, 2, 0, 1, 0, 0,
};

int pixelAt(int x, int y)
{
    const double cx = x + 0.5 - kSize / 2.0;
    const double cy = y + 0.5 - kSize / 2.0;
    const double r = std::hypot(cx, cy);
    if (r > 15.6)
        return kTransparent;
    if (r > 14.4)
        return Black;  // rim of the badge

    if (y < kHorizon) {
        const double sun = std::hypot(cx, y + 0.5 - kHorizon);
        if (sun < 3.2)
            return White;
        if (sun < 8.5)
            return Yellow;
        // Sky: maroon high up, red lower down, checkered where they meet.
        if (y < 5)
            return Maroon;
        if (y < 8)
            return (x + y) % 2 == 0 ? Maroon : Red;
        return Red;
    }

    const int row = y - kHorizon;
    const int half = kGlitter[row];
    const int from = kSize / 2 - half;
    const int to = kSize / 2 + half;  // exclusive
    if (half > 0 && x >= from && x < to)
        return (x == from || x == to - 1) && half > 1 ? Olive : Yellow;
    // Waves: short light-blue dashes between the streaks.
    if (row % 2 == 0 && row > 0 && ((x + row * 3) % 9) < 3 && std::abs(cx) > 4.0)
        return Blue;
    return Navy;
}

Image draw()
{
    Image img{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            img[std::size_t(y * kSize + x)] = pixelAt(x, y);
    return img;
}

// The palette as set by hand: the 16 VGA colours in their order, then the
// transparent entry, so that the file keeps the icon's own colour indices.
QImage toImage(const Image& img)
{
    QImage image(kSize, kSize, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (const Rgb& c : kVga)
        palette.append(qRgb(c.r, c.g, c.b));
    const int transparent = int(palette.size());
    palette.append(qRgba(0, 0, 0, 0));
    image.setColorTable(palette);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int index = img[std::size_t(y * kSize + x)];
            image.setPixel(x, y, uint(index == kTransparent ? transparent : index));
        }
    return image;
}

// --- The icon theme's copies -------------------------------------------------

constexpr std::array<int, 8> kThemeSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// A copy of the same colour table, all transparent (the table's own transparent
// entry where it has one).
QImage blank(const QImage& source, int size)
{
    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(source.colorTable());
    int clear = -1;
    for (int i = 0; i < source.colorCount(); ++i)
        if (qAlpha(source.color(i)) == 0) {
            clear = i;
            break;
        }
    if (clear < 0) {
        clear = source.colorCount();
        image.setColor(clear, qRgba(0, 0, 0, 0));
    }
    image.fill(uint(clear));
    return image;
}

// Each pixel of source as a square of factor x factor pixels, placed at offset.
void enlargeInto(QImage& target, const QImage& source, int factor, int offset)
{
    for (int y = 0; y < source.height() * factor; ++y)
        for (int x = 0; x < source.width() * factor; ++x)
            target.setPixel(offset + x, offset + y, uint(source.pixelIndex(x / factor, y / factor)));
}

// Each 2x2 block as one pixel. A block that holds a pixel of the rim is rim
// unless most of it lies outside the badge, so that the outline stays closed
// all round; any other block takes the colour most of it shows (the first in
// reading order among equals).
QImage halve(const QImage& source)
{
    QImage half = blank(source, source.width() / 2);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            const std::array<int, 4> block = {
                source.pixelIndex(2 * x, 2 * y), source.pixelIndex(2 * x + 1, 2 * y),
                source.pixelIndex(2 * x, 2 * y + 1), source.pixelIndex(2 * x + 1, 2 * y + 1)};
            int outside = 0;
            bool rim = false;
            for (const int index : block) {
                outside += qAlpha(source.color(index)) == 0 ? 1 : 0;
                rim = rim || index == Black;
            }
            int best = block[0];
            int bestCount = 0;
            for (const int candidate : block) {
                int count = 0;
                for (const int other : block)
                    count += other == candidate ? 1 : 0;
                if (count > bestCount) {
                    best = candidate;
                    bestCount = count;
                }
            }
            half.setPixel(x, y, uint(rim && outside <= 2 ? int(Black) : best));
        }
    return half;
}

// The picture at the largest whole multiple that fits, centred; below its own
// size, the 16-pixel copy centred.
QImage themeCopy(const QImage& icon, const QImage& half, int size)
{
    QImage copy = blank(icon, size);
    const QImage& source = size >= icon.width() ? icon : half;
    const int factor = size / source.width();
    enlargeInto(copy, source, factor, (size - source.width() * factor) / 2);
    return copy;
}

// One square per pixel on a grid of the picture's own size; neighbours of one
// colour along a row are one rectangle.
QByteArray toSvg(const QImage& icon)
{
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + QByteArray::number(icon.width())
        + "\" height=\"" + QByteArray::number(icon.height()) + "\" viewBox=\"0 0 "
        + QByteArray::number(icon.width()) + ' ' + QByteArray::number(icon.height())
        + "\" shape-rendering=\"crispEdges\">\n";
    svg += "<title>Trocelo em vandrim</title>\n";
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width();) {
            const QRgb colour = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0) {
                svg += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y)
                    + "\" width=\"" + QByteArray::number(end - x) + "\" height=\"1\" fill=\""
                    + QColor(colour).name().toLatin1() + "\"/>\n";
            }
            x = end;
        }
    svg += "</svg>\n";
    return svg;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

int writeTheme(const QString& iconPath, const QString& folder)
{
    QImage icon;
    if (!icon.load(iconPath, "PNG") || icon.format() != QImage::Format_Indexed8 || icon.width() != kSize
        || icon.height() != kSize) {
        std::cerr << "make_icon: " << iconPath.toStdString() << " is not a " << kSize << "x" << kSize
                  << " indexed PNG\n";
        return 1;
    }
    const QImage half = halve(icon);
    for (const int size : kThemeSizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString path = dir + QStringLiteral("/trocelo.png");
        if (!QDir().mkpath(dir) || !themeCopy(icon, half, size).save(path, "PNG", 0)) {
            std::cerr << "make_icon: cannot write " << path.toStdString() << '\n';
            return 1;
        }
    }
    const QString dir = folder + QStringLiteral("/scalable/apps");
    const QString path = dir + QStringLiteral("/trocelo.svg");
    if (!QDir().mkpath(dir) || !writeFile(path, toSvg(icon))) {
        std::cerr << "make_icon: cannot write " << path.toStdString() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--theme")
        return writeTheme(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with('-'))) {
        std::cerr << "usage: make_icon [output.png]   (default: resources/trocelo.png)\n"
                     "       make_icon --theme MAINICON.png FOLDER\n";
        const bool help = argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help");
        return help ? 0 : 2;
    }
    const QString path = QString::fromLocal8Bit(argc == 2 ? argv[1] : "resources/trocelo.png");
    // Highest compression; PNG has no time or name in it unless asked to.
    if (!toImage(draw()).save(path, "PNG", 0)) {
        std::cerr << "make_icon: cannot write " << path.toStdString() << '\n';
        return 1;
    }
    return 0;
}
