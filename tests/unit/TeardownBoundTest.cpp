// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The limit on the program's close: a close that hangs ends with the program's status once the
// bound is up; one that finishes is left alone, and so is a close nothing armed.
#include "platform/TeardownBound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// Each case runs in a process of its own (a death test), which says how it ended.
TEST(TeardownBoundDeathTest, AHangingCloseEndsWithTheProgramsStatus)
{
    EXPECT_EXIT(
        {
            TeardownBound closing;
            closing.Arm(7, 100ms);
            // A close that never finishes: the object never goes.
            for (;;)
                pause();
        },
        testing::ExitedWithCode(7), "");
}

// A close that finishes in time, armed or not, is left to end as it would, well past the bound.
TEST(TeardownBoundDeathTest, ACloseThatFinishesIsLeftToEndAsItWould)
{
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed" : "not armed");
        EXPECT_EXIT(
            {
                {
                    TeardownBound closing;
                    if (armed)
                        closing.Arm(7, 300ms);
                    std::this_thread::sleep_for(50ms);
                }
                std::this_thread::sleep_for(600ms);
                std::_Exit(3);
            },
            testing::ExitedWithCode(3), "");
    }
}

TEST(TeardownBoundDeathTest, ASecondArmingKeepsTheFirstStatusAndBound)
{
    EXPECT_EXIT(
        {
            TeardownBound closing;
            closing.Arm(5, 100ms);
            closing.Arm(9, 10s);
            for (;;)
                pause();
        },
        testing::ExitedWithCode(5), "");
}
