// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Scaling.h"

#include <gtest/gtest.h>

namespace {

// Checks the scaling arithmetic against three tables of cases: a product divided and rounded, a
// font height carried from one pixel density to another, and a rectangle scaled by a ratio. Each
// table has its own record type, fixture and test body; the body takes one record, makes the call
// and compares the result with the expected values in that same record. The records are filled by
// position, so the order of their fields must match the tables below.
struct MulDivCase {
    int number, numerator, denominator, expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// record; elsewhere the cases would be printed as raw bytes.
void PrintTo(const MulDivCase& c, std::ostream* os)
{
    *os << c.number << "*" << c.numerator << "/" << c.denominator;
}

class MulDiv : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDiv, RoundsToTheNearestHalvesAwayFromZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(Scaling::MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

// The halves show the rounding: 7 / 2 = 3.5 gives 4 and -11 * 3 / 2 = -16.5 gives -17. A negative
// divisor flips the sign, so 7 / -2 gives -4. In the last case the product is 6000000000, more
// than a 32-bit int holds, though the quotient fits.
INSTANTIATE_TEST_SUITE_P(Cases, MulDiv,
                         testing::Values(MulDivCase{100, 29, 29, 100}, MulDivCase{7, 1, 2, 4},
                                         MulDivCase{5, 1, 2, 3}, MulDivCase{-7, 1, 2, -4},
                                         MulDivCase{-24, 192, 96, -48}, MulDivCase{-11, 3, 2, -17},
                                         MulDivCase{292, 27, 29, 272}, MulDivCase{4, 1, 3, 1},
                                         MulDivCase{5, 1, 3, 2},
                                         MulDivCase{7, 1, -2, -4}, MulDivCase{2000000000, 3, 4, 1500000000}));

struct DensityCase {
    int height, layoutPpi, screenPpi, expected;
};

void PrintTo(const DensityCase& c, std::ostream* os)
{
    *os << c.height << "@" << c.layoutPpi << "->" << c.screenPpi;
}

class DensityStep : public testing::TestWithParam<DensityCase> {};

TEST_P(DensityStep, TheWindowFontFollowsTheScreenDensity)
{
    const auto& c = GetParam();
    EXPECT_EQ(Scaling::FontHeightForDensity(c.height, c.layoutPpi, c.screenPpi), c.expected);
}

// The height is multiplied by screen over layout density and keeps its sign: -11 * 120 / 96 =
// -13.75 gives -14, and -11 * 144 / 96 = -16.5 gives -17. A layout density of 0 leaves the height
// as it was.
INSTANTIATE_TEST_SUITE_P(Cases, DensityStep,
                         testing::Values(DensityCase{-24, 96, 96, -24}, DensityCase{-24, 96, 192, -48},
                                         DensityCase{-11, 96, 120, -14}, DensityCase{-24, 96, 72, -18},
                                         DensityCase{-11, 96, 144, -17}, DensityCase{-24, 0, 192, -24}));

struct RectCase {
    Scaling::Rect in;
    int m, d;
    Scaling::Rect out;
};

void PrintTo(const RectCase& c, std::ostream* os)
{
    *os << c.in.left << "," << c.in.top << " " << c.in.width << "x" << c.in.height << " by " << c.m << "/" << c.d;
}

class RectScale : public testing::TestWithParam<RectCase> {};

TEST_P(RectScale, LeftAndTopDirectlyWidthAndHeightByTheirEdges)
{
    const auto& c = GetParam();
    // The width is the scaled right edge less the scaled left one. For left 233 and width 97 at
    // 27/29, the edges 233 and 330 go to 217 and 307, which gives 90.
    const auto r = Scaling::ScaleRect(c.in, c.m, c.d);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectScale,
    testing::Values(
        // Equal text heights: nothing moves.
        RectCase{{118, 292, 97, 45}, 29, 29, {118, 292, 97, 45}},
        // Twice the text height.
        RectCase{{118, 292, 97, 45}, 58, 29, {236, 584, 194, 90}},
        // 27/29: here the edges and the sizes alone happen to round alike.
        RectCase{{118, 292, 97, 45}, 27, 29, {110, 272, 90, 42}},
        RectCase{{233, 292, 97, 45}, 27, 29, {217, 272, 90, 42}},
        // Where they do not: the edges give 91 wide (537 to 628), 97 * 27 / 29 alone 90;
        RectCase{{577, 292, 97, 45}, 27, 29, {537, 272, 91, 42}},
        // and at 29/27 the edges give 49 high (34 to 83), 45 * 29 / 27 alone 48.
        RectCase{{118, 32, 97, 45}, 29, 27, {127, 34, 104, 49}},
        // The message line's 6 px at 13/11.
        RectCase{{11, 12, 6, 29}, 13, 11, {13, 14, 7, 34}},
        // Negative positions (a fled button) scale symmetrically.
        RectCase{{-7, -5, 97, 45}, 2, 1, {-14, -10, 194, 90}}));

} // namespace
