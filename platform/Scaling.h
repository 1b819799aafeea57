// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

// How a stored layout adapts to this screen: first the window's font follows the screen density,
// then every recorded position, size and own font follows the ratio of the measured text height
// to the recorded one. Products are rounded to the nearest whole pixel, halves away from zero.
namespace Scaling {

constexpr int MulDiv(int number, int numerator, int denominator)
{
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const std::int64_t quotient = product >= 0 ? (product + divisor / 2) / divisor
                                               : -((-product + divisor / 2) / divisor);
    return static_cast<int>(quotient);
}

// The window's font height after the density step; unchanged when the densities agree.
constexpr int FontHeightForDensity(int height, int layoutPpi, int screenPpi)
{
    return layoutPpi == screenPpi || layoutPpi <= 0 ? height : MulDiv(height, screenPpi, layoutPpi);
}

struct Rect {
    int left, top, width, height;
    constexpr bool operator==(const Rect&) const = default;
};

// Left and top scale directly; width and height by scaling the right and bottom edges.
constexpr Rect ScaleRect(Rect r, int m, int d)
{
    const int left = MulDiv(r.left, m, d);
    const int top = MulDiv(r.top, m, d);
    return {left, top, MulDiv(r.left + r.width, m, d) - left, MulDiv(r.top + r.height, m, d) - top};
}

} // namespace Scaling
