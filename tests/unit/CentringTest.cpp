// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Form.h"
#include "platform/Image.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Checks two centring sums against tables of worked cases: CentredOffset along one axis, and
// CentredOrigin for a picture in its control. Both halve the difference toward zero, but the first
// stops at 0 while the second may go negative. Each table drives one parameterised test.
struct CentreCase {
    int screen, window, offset;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.window << " on " << c.screen; }

class ScreenCentre : public testing::TestWithParam<CentreCase> {};

// The difference halved, truncated toward zero, never below 0.
TEST_P(ScreenCentre, PlacesTheWindowInTheMiddle)
{
    const auto& c = GetParam();
    EXPECT_EQ(WindowPlacement::CentredOffset(c.screen, c.window), c.offset);
}

// 1281 - 484 = 797 halves to 398. 483 - 484 = -1 reaches 0 by truncation alone, but 400 - 484 =
// -84 would give -42 without the lower limit.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenCentre,
                         testing::Values(CentreCase{1280, 484, 398}, CentreCase{1024, 188, 418},
                                         CentreCase{1281, 484, 398}, CentreCase{1280, 485, 397},
                                         CentreCase{800, 800, 0}, CentreCase{801, 800, 0},
                                         CentreCase{400, 484, 0}, CentreCase{483, 484, 0},
                                         CentreCase{0, 188, 0}));

struct PictureCase {
    QSize area, picture;
    QPoint origin;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.picture.width() << "x" << c.picture.height() << " in " << c.area.width() << "x" << c.area.height();
}

class PictureCentre : public testing::TestWithParam<PictureCase> {};

// Unscaled, so a picture larger than its control is cut evenly on both sides.
TEST_P(PictureCentre, HalvesTheDifferenceTowardZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(TImage::CentredOrigin(c.area, c.picture), c.origin);
}

// The odd negative differences tell truncation from flooring: 111 - 124 = -13 gives -6, not -7,
// and 10 - 13 = -3 gives -1, not -2.
INSTANTIATE_TEST_SUITE_P(Cases, PictureCentre,
                         testing::Values(PictureCase{{112, 186}, {124, 183}, {-6, 1}},
                                         PictureCase{{111, 185}, {124, 183}, {-6, 1}},
                                         PictureCase{{124, 183}, {124, 183}, {0, 0}},
                                         PictureCase{{10, 10}, {13, 4}, {-1, 3}}));

} // namespace
