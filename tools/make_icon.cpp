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
// PNG decoder (no plug-in), and the menu entry shows the same file.

#include <QColor>
#include <QImage>
#include <QList>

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: make_icon [output.png]   (default: resources/trocelo.png)\n";
        return argc > 2 ? 2 : 0;
    }
    const QString path = QString::fromLocal8Bit(argc == 2 ? argv[1] : "resources/trocelo.png");
    // Highest compression; PNG has no time or name in it unless asked to.
    if (!toImage(draw()).save(path, "PNG", 0)) {
        std::cerr << "make_icon: cannot write " << path.toStdString() << '\n';
        return 1;
    }
    return 0;
}
