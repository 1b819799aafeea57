// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// make_splash: draws the start-up picture of Trocelo em vandrim, a sunset
// over the sea, and writes it as an uncompressed 8-bit palette BMP (through
// Qt's BMP writer, from an 8-bit indexed QImage).
//
//   make_splash [output.bmp]        (default: resources/splash.bmp)
//
// The picture is built from five colour ramps (sky, sun, water, glitter,
// shore) that together hold exactly 66 colours; the rest of the 256-entry
// palette stays black. Before anything is written the program counts the
// palette indexes the pixels really use and refuses to write the file unless
// all 66 colours appear, each one distinct, and nothing else.
//
// Everything is deterministic: the only "randomness" is a fixed-seed
// xorshift generator, so every run produces the same bytes.

#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 124;
constexpr int kHeight = 183;
constexpr int kUsedColours = 66;
constexpr int kPaletteSize = 256;

// Layout, in top-down rows.
constexpr int kHorizon = 112;    // first row of sea
constexpr int kShoreTop = 167;   // mean first row of shore (about 16 rows)
constexpr double kSunX = 62.0;
constexpr double kSunY = 95.0;
constexpr double kSunRadius = 15.0;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator<(const Rgb& o) const
    {
        return std::tie(r, g, b) < std::tie(o.r, o.g, o.b);
    }
};

// A run of consecutive palette entries interpolated through colour stops.
struct Ramp {
    int first = 0;
    int count = 0;
};

class Palette {
public:
    Ramp addRamp(std::initializer_list<Rgb> stops, int count)
    {
        const std::vector<Rgb> s(stops);
        Ramp ramp{static_cast<int>(colours_.size()), count};
        for (int i = 0; i < count; ++i) {
            const double pos = count == 1 ? 0.0 : double(i) / (count - 1) * double(s.size() - 1);
            const auto seg = std::min<std::size_t>(static_cast<std::size_t>(pos), s.size() - 2);
            const double f = pos - double(seg);
            auto mix = [f](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
            };
            colours_.push_back({mix(s[seg].r, s[seg + 1].r), mix(s[seg].g, s[seg + 1].g),
                                mix(s[seg].b, s[seg + 1].b)});
        }
        return ramp;
    }
    const std::vector<Rgb>& colours() const { return colours_; }

private:
    std::vector<Rgb> colours_;
};

// 8x8 Bayer matrix for ordered dithering between neighbouring ramp entries.
constexpr std::array<std::array<int, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Picks the ramp entry for brightness t in [0, 1], dithered by position.
int shade(const Ramp& ramp, double t, int x, int y)
{
    t = std::clamp(t, 0.0, 1.0);
    const double threshold = (kBayer[y & 7][x & 7] + 0.5) / 64.0;
    const int step = static_cast<int>(std::floor(t * (ramp.count - 1) + threshold));
    return ramp.first + std::clamp(step, 0, ramp.count - 1);
}

// Small fixed-seed generator so the picture is the same on every run.
class XorShift {
public:
    explicit XorShift(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double unit() { return (next() >> 8) / double(1u << 24); }  // [0, 1)

private:
    std::uint32_t state_;
};

struct Scene {
    Ramp sky, sun, water, glitter, shore;
    std::vector<Rgb> palette;
};

Scene makePalette()
{
    Palette p;
    Scene s;
    // Deep red-brown high up, warming to orange at the horizon.
    s.sky = p.addRamp({{50, 14, 20}, {96, 26, 28}, {150, 50, 32}, {206, 92, 42}, {246, 146, 58}}, 24);
    // Orange rim to a near-white core.
    s.sun = p.addRamp({{252, 164, 48}, {255, 204, 84}, {255, 236, 150}, {255, 252, 224}}, 10);
    // Dark golden water, black-brown in the foreground.
    s.water = p.addRamp({{26, 14, 10}, {68, 36, 14}, {122, 72, 24}, {176, 112, 38}}, 16);
    // The sun's glitter path on the waves.
    s.glitter = p.addRamp({{186, 122, 40}, {232, 176, 70}, {255, 238, 168}}, 10);
    // Shore in near silhouette.
    s.shore = p.addRamp({{8, 6, 8}, {22, 15, 14}, {44, 29, 22}}, 6);
    s.palette = p.colours();
    return s;
}

using Image = std::vector<std::uint8_t>;  // top-down, kWidth * kHeight indexes

double sunDistance(double x, double y)
{
    return std::hypot(x + 0.5 - kSunX, y + 0.5 - kSunY);
}

// Top edge of the shore for each column: a low, uneven line of dunes and
// a rock on the left.
int shoreEdge(int x)
{
    const double dunes = 1.6 * std::sin(x * 0.071 + 0.4) + 1.1 * std::sin(x * 0.23 + 1.3);
    const double rock = 7.0 * std::exp(-std::pow((x - 18.0) / 9.0, 2.0));
    return kShoreTop + static_cast<int>(std::lround(dunes - rock));
}

void drawSky(Image& img, const Scene& s)
{
    for (int y = 0; y < kHorizon; ++y) {
        const double height = double(y) / (kHorizon - 1);
        for (int x = 0; x < kWidth; ++x) {
            const double d = sunDistance(x, y);
            const double glow = 0.85 * std::exp(-std::max(0.0, d - kSunRadius) / 20.0);
            double t = 1.0 - (1.0 - std::pow(height, 1.6)) * (1.0 - glow);
            // Two thin bands of cloud, darker than the sky around them.
            const double band1 = std::exp(-std::pow((y - 62.0 - 0.04 * x) / 1.6, 2.0)) *
                                 std::exp(-std::pow((x - 34.0) / 30.0, 4.0));
            const double band2 = std::exp(-std::pow((y - 80.0 + 0.03 * x) / 1.2, 2.0)) *
                                 std::exp(-std::pow((x - 92.0) / 26.0, 4.0));
            t -= 0.28 * band1 + 0.22 * band2;
            img[y * kWidth + x] = static_cast<std::uint8_t>(shade(s.sky, t, x, y));
        }
    }
}

void drawSun(Image& img, const Scene& s)
{
    for (int y = 0; y < kHorizon; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = sunDistance(x, y) / kSunRadius;
            if (d > 1.0)
                continue;
            // The core sits a little below centre, towards the horizon, where
            // the light is strongest.
            const double core = std::hypot(x + 0.5 - kSunX, (y + 0.5 - kSunY - 3.0) * 1.1) / kSunRadius;
            const double t = 1.05 - std::pow(std::min(1.0, 0.55 * d + 0.55 * core), 1.4);
            img[y * kWidth + x] = static_cast<std::uint8_t>(shade(s.sun, t, x, y));
        }
    }
}

void drawSea(Image& img, const Scene& s)
{
    XorShift rng(0x5EA5u);
    for (int y = kHorizon; y < kHeight; ++y) {
        const double depth = double(y - kHorizon) / (kShoreTop - kHorizon);  // 0 at horizon
        // Glitter path: narrow under the sun, widening towards the viewer,
        // broken into horizontal streaks that wander from row to row.
        const double halfWidth = 5.0 + 17.0 * depth;
        const double rowLight = (y % 2 == 0 ? 1.0 : 0.55) * (1.0 - 0.45 * std::min(1.0, depth));
        std::vector<double> glitter(kWidth, 0.0);
        const int streaks = 2 + static_cast<int>(rng.next() % 3);
        for (int i = 0; i < streaks; ++i) {
            const double centre = kSunX + (rng.unit() + rng.unit() - 1.0) * halfWidth;
            const double half = 1.0 + rng.unit() * (2.0 + 0.5 * halfWidth);
            const double strength =
                rowLight * (0.55 + 0.45 * rng.unit()) *
                std::exp(-std::pow((centre - kSunX) / (halfWidth * 1.1), 2.0));
            for (int x = 0; x < kWidth; ++x) {
                const double along = std::abs(x + 0.5 - centre) / half;
                if (along < 1.0)
                    glitter[x] = std::max(glitter[x], strength * (1.0 - along * along));
            }
        }
        for (int x = 0; x < kWidth; ++x) {
            const double waves = 0.10 * std::sin(x * 0.33 + y * 1.9 + 2.0 * std::sin(y * 0.7)) +
                                 0.06 * std::sin(x * 0.11 - y * 0.8);
            const double nearPath = 0.18 * std::exp(-std::pow((x - kSunX) / 34.0, 2.0));
            const double water = 1.0 - std::pow(std::min(1.0, depth), 0.7) + waves + nearPath;
            std::uint8_t index = static_cast<std::uint8_t>(shade(s.water, water, x, y));
            if (glitter[x] > 0.12)
                index = static_cast<std::uint8_t>(
                    shade(s.glitter, (glitter[x] - 0.12) / 0.75, x, y));
            img[y * kWidth + x] = index;
        }
    }
}

void drawShore(Image& img, const Scene& s)
{
    XorShift rng(0x5A1Du);
    for (int x = 0; x < kWidth; ++x) {
        const int edge = shoreEdge(x);
        for (int y = std::max(0, edge); y < kHeight; ++y) {
            // A faint rim of light along the top, the rest sinking into dark,
            // with a little grain of pebbles.
            const double below = y - edge;
            const double t = 0.95 * std::exp(-below / 2.5) + 0.22 * (rng.unit() - 0.5);
            img[y * kWidth + x] = static_cast<std::uint8_t>(shade(s.shore, t, x, y));
        }
    }
}

// A few gulls far off, in the shore's darkest colour.
void drawBirds(Image& img, const Scene& s)
{
    struct Bird {
        int x, y;  // top-left corner
        std::initializer_list<const char*> rows;
    };
    const std::uint8_t ink = static_cast<std::uint8_t>(s.shore.first);
    const Bird birds[] = {
        {27, 43, {".##.##.", "#..#..#"}},
        {40, 37, {"##.##", "..#.."}},
        {86, 29, {"##.##", "..#.."}},
    };
    for (const Bird& b : birds) {
        int y = b.y;
        for (const char* row : b.rows) {
            for (int dx = 0; row[dx] != '\0'; ++dx)
                if (row[dx] == '#')
                    img[y * kWidth + b.x + dx] = ink;
            ++y;
        }
    }
}

// The picture as Qt's BMP writer takes it: 8-bit indexed, with the whole 256-entry palette (the
// entries past the used colours black), so that the file holds an uncompressed 8-bit palette BMP.
QImage toQImage(const Image& img, const std::vector<Rgb>& palette)
{
    QImage out(kWidth, kHeight, QImage::Format_Indexed8);
    QList<QRgb> table(kPaletteSize, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < palette.size(); ++i)
        table[qsizetype(i)] = qRgb(palette[i].r, palette[i].g, palette[i].b);
    out.setColorTable(table);
    out.setDotsPerMeterX(2835);  // 72 dpi
    out.setDotsPerMeterY(2835);
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(img.begin() + std::ptrdiff_t(y) * kWidth, kWidth, out.scanLine(y));
    return out;
}

bool checkColours(const Image& img, const std::vector<Rgb>& palette)
{
    if (palette.size() != kUsedColours) {
        std::cerr << "make_splash: palette has " << palette.size() << " colours, expected "
                  << kUsedColours << '\n';
        return false;
    }
    if (std::set<Rgb>(palette.begin(), palette.end()).size() != palette.size()) {
        std::cerr << "make_splash: two palette entries have the same colour\n";
        return false;
    }
    const std::set<std::uint8_t> used(img.begin(), img.end());
    if (used.size() != kUsedColours || *used.rbegin() >= kUsedColours) {
        std::cerr << "make_splash: picture uses " << used.size() << " colours, expected "
                  << kUsedColours << '\n';
        for (int i = 0; i < kUsedColours; ++i)
            if (!used.count(static_cast<std::uint8_t>(i)))
                std::cerr << "  unused palette entry " << i << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: make_splash [output.bmp]   (default: resources/splash.bmp)\n";
        return argc > 2 ? 2 : 0;
    }
    const std::filesystem::path output = argc == 2 ? argv[1] : "resources/splash.bmp";

    const Scene scene = makePalette();
    Image img(std::size_t(kWidth) * kHeight, 0);
    drawSky(img, scene);
    drawSun(img, scene);
    drawBirds(img, scene);
    drawSea(img, scene);
    drawShore(img, scene);

    if (!checkColours(img, scene.palette))
        return 1;

    std::error_code ec;
    if (output.has_parent_path())
        std::filesystem::create_directories(output.parent_path(), ec);
    if (!toQImage(img, scene.palette).save(QString::fromStdString(output.string()), "BMP")) {
        std::cerr << "make_splash: cannot write " << output.string() << '\n';
        return 1;
    }
    return 0;
}
