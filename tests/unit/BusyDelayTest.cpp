// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "app/BusyDelay.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

struct DelayCase {
    std::int32_t count;
    long long steps;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << "BusyDelay(" << c.count << ")"; }

class BusyDelayCounts : public testing::TestWithParam<DelayCase> {};

// Every step is seen, and the counter runs 30000, 29999, ... 0 in each pass (it starts at 30001),
// so the passes can be counted by the zeros.
TEST_P(BusyDelayCounts, MakesCountPlusOnePassesOf30001Steps)
{
    const auto& c = GetParam();
    long long steps = 0;
    long long passes = 0;
    std::int32_t previous = 0;
    long long outOfOrder = 0;
    BusyDelaySteps(c.count, [&](std::int32_t value) {
        const std::int32_t expected = previous == 0 ? 30000 : previous - 1;
        if (value != expected)
            ++outOfOrder;
        if (value == 0)
            ++passes;
        previous = value;
        ++steps;
    });
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(passes, c.steps / 30001);
    EXPECT_EQ(outOfOrder, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyDelayCounts,
                         testing::Values(DelayCase{std::numeric_limits<std::int32_t>::min(), 0},
                                         DelayCase{-5, 0}, DelayCase{-1, 0}, DelayCase{0, 30001},
                                         DelayCase{1, 2 * 30001}, DelayCase{2, 3 * 30001}));

} // namespace
