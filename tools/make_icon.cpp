// make_icon: draws the application icon of Trocelo em vandrim, a round
// badge with the sun setting over the sea, and writes it twice:
//
//   make_icon [output.ico [output.png]]
//       (defaults: resources/trocelo.ico resources/trocelo.png; given only
//        the icon's path, the PNG is written beside it with a .png suffix)
//
// The .ico holds one 32x32 image with the 16-colour VGA palette (4 bits per
// pixel, XOR bitmap plus 1-bit AND mask). The .png is the same picture as
// 32x32 RGBA, transparent wherever the mask is. The PNG is written with
// "stored" deflate blocks, so no compression library is needed.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// ICONDIR, one ICONDIRENTRY, then BITMAPINFOHEADER (height doubled for
// XOR + AND), 16 RGBQUADs, the 4-bit XOR rows and the 1-bit AND rows, both
// bottom-up with rows padded to 4 bytes.
std::vector<std::uint8_t> encodeIco(const Image& img)
{
    constexpr std::uint32_t kXorStride = ((kSize * 4 + 31) / 32) * 4;
    constexpr std::uint32_t kAndStride = ((kSize + 31) / 32) * 4;
    constexpr std::uint32_t kBitmapBytes = (kXorStride + kAndStride) * kSize;
    constexpr std::uint32_t kImageBytes = 40 + 4 * 16 + kBitmapBytes;
    constexpr std::uint32_t kImageOffset = 6 + 16;

    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, 1);  // one image

    out.push_back(kSize);  // width
    out.push_back(kSize);  // height
    out.push_back(16);     // colours in the palette
    out.push_back(0);      // reserved
    put16(out, 1);         // planes
    put16(out, 4);         // bits per pixel
    put32(out, kImageBytes);
    put32(out, kImageOffset);

    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);  // BI_RGB
    put32(out, kBitmapBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);

    for (const Rgb& c : kVga)
        out.insert(out.end(), {c.b, c.g, c.r, 0});

    for (int y = kSize - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(kXorStride, 0);
        for (int x = 0; x < kSize; ++x) {
            const int p = img[std::size_t(y * kSize + x)];
            const auto nibble = static_cast<std::uint8_t>(p == kTransparent ? Black : p);
            row[std::size_t(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? nibble << 4 : nibble);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = kSize - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(kAndStride, 0);
        for (int x = 0; x < kSize; ++x)
            if (img[std::size_t(y * kSize + x)] == kTransparent)
                row[std::size_t(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data)
{
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// zlib stream made of uncompressed deflate blocks (at most 65535 bytes each).
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32K window, no dictionary
    std::size_t pos = 0;
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE = 00 (stored)
        put16(out, static_cast<std::uint32_t>(len));
        put16(out, static_cast<std::uint32_t>(~len & 0xFFFFu));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + len));
        pos += len;
    } while (pos < raw.size());
    put32be(out, adler32(raw));
    return out;
}

void pngChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data)
{
    put32be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, crc32(out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> encodePng(const Image& img)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put32be(header, kSize);
    put32be(header, kSize);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    pngChunk(out, "IHDR", header);

    std::vector<std::uint8_t> raw;
    for (int y = 0; y < kSize; ++y) {
        raw.push_back(0);  // filter type: none
        for (int x = 0; x < kSize; ++x) {
            const int p = img[std::size_t(y * kSize + x)];
            if (p == kTransparent) {
                raw.insert(raw.end(), {0, 0, 0, 0});
            } else {
                const Rgb c = kVga[std::size_t(p)];
                raw.insert(raw.end(), {c.r, c.g, c.b, 255});
            }
        }
    }
    pngChunk(out, "IDAT", zlibStored(raw));
    pngChunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "make_icon: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: make_icon [output.ico [output.png]]\n"
                     "       (default: resources/trocelo.ico resources/trocelo.png)\n";
        return argc > 3 ? 2 : 0;
    }
    const std::filesystem::path ico = argc >= 2 ? argv[1] : "resources/trocelo.ico";
    // Given only the icon's path, the PNG goes next to it.
    const std::filesystem::path png =
        argc >= 3 ? std::filesystem::path(argv[2])
                  : (argc == 2 ? std::filesystem::path(ico).replace_extension(".png")
                               : std::filesystem::path("resources/trocelo.png"));

    const Image img = draw();
    const bool ok = writeFile(ico, encodeIco(img)) && writeFile(png, encodePng(img));
    return ok ? 0 : 1;
}
