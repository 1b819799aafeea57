// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Splash.h"

#include <functional>

namespace Splash {

namespace {

// Visits every pixel; a null image has no rows, so it counts 0.
int CountWhere(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

QRect Scaled(const QRect& r, int scale) { return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale}; }

} // namespace

QRect CentredOn(const QRect& area, int scale)
{
    // Centred in logical pixels, as the program centres it, then scaled: a device offset is even.
    const QRect logical(area.x() / scale, area.y() / scale, area.width() / scale, area.height() / scale);
    // On 2560x2048 at scale 2 the logical area is 1280x1024, the corner (398, 418), and the result
    // 968x376 at (796, 836).
    const QPoint corner(logical.x() + (logical.width() - Client.width()) / 2,
                        logical.y() + (logical.height() - Client.height()) / 2);
    return Scaled(QRect(corner, Client.size()), scale);
}

int Sunset(const QImage& image)
{
    // The limit on blue keeps white and light grey out, bright as their red and green are.
    return CountWhere(image, [](QRgb p) { return qRed(p) > 150 && qGreen(p) > 50 && qBlue(p) < 110; });
}

int Green(const QImage& image)
{
    // Green must lead both other channels by more than 40, so no grey counts, whatever its
    // brightness.
    return CountWhere(image, [](QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; });
}

int Black(const QImage& image)
{
    return CountWhere(image, [](QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; });
}

bool Drawn(const QImage& splash, int scale)
{
    // The minimum counts are for scale 1 and grow with the area: 2000 sunset pixels become 8000 at
    // scale 2.
    const int area = scale * scale;
    return Sunset(splash.copy(Scaled(Picture1, scale))) > 2000 * area && Green(splash.copy(Scaled(Title, scale))) > 300 * area
           && Black(splash.copy(Scaled(TeasingLine, scale))) > 150 * area;
}

std::optional<XWindowId> WaitFor(Desktop& desktop)
{
    std::optional<XWindowId> splash;
    const bool shown = desktop.WaitUntil([&] {
        // Once found, the id is kept, and later rounds only ask whether the window is viewable.
        if (!splash)
            splash = desktop.FindWindow("SplashForm");
        return splash && desktop.Viewable(*splash);
    }, 30s);
    return shown ? splash : std::nullopt;
}

std::string EventLog(Desktop& desktop)
{
    desktop.Pump();
    std::string log;
    // The kind indexes the letters, so its values must run 0 to 3 in this order.
    for (const auto& e : desktop.Events())
        log += std::string(" ") + "CMUD"[e.kind] + ":" + desktop.LastKnownName(e.window);
    return log;
}

} // namespace Splash
