// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "forms/StoryRules.h"

#include "CaseName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Plain records standing in for the story window's controls.
struct Label {
    // Starts empty, so an empty caption in a test means that no rule has written a line yet.
    std::string caption;
    void SetCaption(const char* text) { caption = text; }
};

// An aggregate filled by position: left, top, width, height, enabled. Values left out take the
// defaults here, so a button given only its left stands in the common row at top 292 and is
// disabled.
struct Button {
    int left = 0, top = 292, width = 97, height = 45;
    bool enabled = false;
    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }
    void SetLeft(int v) { left = v; }
    void SetTop(int v) { top = v; }
    void SetEnabled(bool v) { enabled = v; }
};

struct Story {
    Label label2;
    // Only the first button starts enabled, and it needs its full list because that flag comes
    // last. The others name just their left.
    Button b1{118, 292, 97, 45, true}, b2{233}, b3{462}, b4{577}, b5{348};
    // The rules reach the controls through these pointers, which point into this same object. A
    // copied Story would still point at the controls of the one it was copied from, so the tests
    // build a new one instead.
    Label* Label2 = &label2;
    Button *Button1 = &b1, *Button2 = &b2, *Button3 = &b3, *Button4 = &b4, *Button5 = &b5;
    // The outer window size, from which a fleeing button's jump is worked out.
    int width = 1280, height = 1024;
    int Width() const { return width; }
    int Height() const { return height; }

    // The enabled character buttons, in the story's order.
    std::string Enabled() const
    {
        std::string s;
        // Button5 comes third here, before Button3 and Button4, so "11100" means that buttons 1, 2
        // and 5 are enabled.
        for (const auto* b : {&b1, &b2, &b5, &b3, &b4})
            s += b->enabled ? '1' : '0';
        return s;
    }
};

TEST(StoryChain, EachStageEnablesTheNextListenerAndShowsTheMastersLine)
{
    Story s;
    EXPECT_EQ(s.Enabled(), "10000");
    EXPECT_EQ(s.label2.caption, "");

    StoryRules::Button1Click(s);
    EXPECT_EQ(s.label2.caption, "João, beije a minha mão...");
    EXPECT_EQ(s.Enabled(), "11000");

    StoryRules::Button2Click(s);
    EXPECT_EQ(s.label2.caption, "José, beije o meu pé...");
    EXPECT_EQ(s.Enabled(), "11100");

    StoryRules::Button5Click(s);
    EXPECT_EQ(s.label2.caption, "Diniz, beije o meu nariz...");
    EXPECT_EQ(s.Enabled(), "11110");

    StoryRules::Button3MouseMove(s);
    EXPECT_EQ(s.label2.caption, "Nicolau, porque foges de mim...?");
    EXPECT_EQ(s.Enabled(), "11111");

    // The last stage has nobody left to enable, so only the line changes.
    StoryRules::Button4MouseMove(s);
    EXPECT_EQ(s.label2.caption, "Jacinto, porque foges de mim...?");
    EXPECT_EQ(s.Enabled(), "11111");
}

// The first four stages enable all five buttons; then the first two are played again. The line
// must go back to the earlier one while the enabled flags stay as they are.
TEST(StoryChain, ARepeatedClickPutsItsLineBackAndDisablesNothing)
{
    Story s;
    StoryRules::Button1Click(s);
    StoryRules::Button2Click(s);
    StoryRules::Button5Click(s);
    StoryRules::Button3MouseMove(s);

    StoryRules::Button1Click(s);
    EXPECT_EQ(s.label2.caption, "João, beije a minha mão...");
    StoryRules::Button2Click(s);
    EXPECT_EQ(s.label2.caption, "José, beije o meu pé...");
    EXPECT_EQ(s.Enabled(), "11111");
}

TEST(StoryChain, LaterMovesOverNicolauKeepJacintoEnabledAndNicolauFleeing)
{
    Story s;
    // Called on a fresh story, where Button3 is still disabled: the rule itself does not look at
    // that flag. Two moves of 10 take the top from 292 to 272 and the left from 462 to 442.
    StoryRules::Button3MouseMove(s);
    StoryRules::Button3MouseMove(s);
    EXPECT_TRUE(s.b4.enabled);
    EXPECT_EQ(s.b3.top, 272);
    EXPECT_EQ(s.b3.left, 442);
    // Jacinto has not moved: only the pointer over him moves him.
    EXPECT_EQ(s.b4.top, 292);
    EXPECT_EQ(s.b4.left, 577);
}

// One flee step from a position, on a window of a given outer size.
struct FleeCase {
    const char* what;
    int left, top, windowWidth, windowHeight;
    int expectLeft, expectTop;
};

void PrintTo(const FleeCase& c, std::ostream* os) { *os << c.what; }

class FleeStep : public testing::TestWithParam<FleeCase> {};

// The axes are independent. A top of 5 or more, or a left of 3 or more, goes down by 10, even
// below zero; anything smaller jumps to the window's outer height less 55 or outer width less 107.
// For this 97 by 45 button, those are its own size plus 10.
TEST_P(FleeStep, MovesByTheRuleOfEachAxis)
{
    const FleeCase& c = GetParam();
    Button b{c.left, c.top, 97, 45, true};
    Story window;
    window.width = c.windowWidth;
    window.height = c.windowHeight;
    StoryRules::FleeStep(b, window);
    EXPECT_EQ(b.left, c.expectLeft) << c.what;
    EXPECT_EQ(b.top, c.expectTop) << c.what;
    EXPECT_EQ(b.width, 97);
    EXPECT_EQ(b.height, 45);
}

// The jumps follow the window size given in the case: 1280 - 107 = 1173 and 1024 - 55 = 969, but
// 799 - 107 = 692 and 534 - 55 = 479. Nothing holds the result at zero, so a 50 by 30 window gives
// -57 and -25.
INSTANTIATE_TEST_SUITE_P(
    Cases, FleeStep,
    testing::Values(
        FleeCase{"laid-out Nicolau steps up and left", 462, 292, 1280, 1024, 452, 282},
        FleeCase{"top 5 still steps, to -5", 100, 5, 1280, 1024, 90, -5},
        FleeCase{"top 4 jumps to outer height - 55", 100, 4, 1280, 1024, 90, 969},
        FleeCase{"top 2 jumps", 100, 2, 1280, 1024, 90, 969},
        FleeCase{"top -5 jumps", 100, -5, 1280, 1024, 90, 969},
        FleeCase{"left 3 still steps, to -7", 3, 100, 1280, 1024, -7, 90},
        FleeCase{"left 2 jumps to outer width - 107", 2, 100, 1280, 1024, 1173, 90},
        FleeCase{"left -3 jumps", -3, 100, 1280, 1024, 1173, 90},
        FleeCase{"both axes jump in one event", 2, 4, 1280, 1024, 1173, 969},
        FleeCase{"jump on the restored window's size", 2, 4, 799, 534, 692, 479},
        FleeCase{"a tiny window sends the button off its top-left", 2, 4, 50, 30, -57, -25}),
    [](const testing::TestParamInfo<FleeCase>& info) { return CaseName(info.param.what); });

TEST(FleeStepWalk, FromTheLaidOutRowTheButtonsWalkToTheEdgesAndJump)
{
    // Top: 292 -> 282 ... 12 -> 2 -> jump to outer height - 55 (29 steps then the jump).
    Button b{462, 292, 97, 45, true};
    Story w;
    std::vector<int> tops, lefts;
    for (int i = 0; i < 30; ++i) {
        StoryRules::FleeStep(b, w);
        // Index i holds the top after i + 1 steps, so tops[28] is 292 - 290 = 2 and tops[29] is
        // the jump.
        tops.push_back(b.top);
        lefts.push_back(b.left);
    }
    EXPECT_EQ(tops[0], 282);
    EXPECT_EQ(tops[28], 2);
    EXPECT_EQ(tops[29], 1024 - 55);
    // Nicolau's left: 462 -> 452 ... 12 -> 2 (46 steps), then the jump to outer width - 107.
    Button n{462, 600, 97, 45, true};
    int steps = 0;
    // Stops at 2 or below, where the next step would jump instead of moving by 10. The top starts
    // at 600 and is still 140 after 46 steps, far from its own jump.
    while (n.left > 2) {
        StoryRules::FleeStep(n, w);
        ++steps;
    }
    EXPECT_EQ(n.left, 2);
    EXPECT_EQ(steps, 46);
    StoryRules::FleeStep(n, w);
    EXPECT_EQ(n.left, 1280 - 107);
    // Jacinto's left: 577 -> 567 ... 7 -> -3, then the jump.
    Button j{577, 600, 97, 45, true};
    // Keeps the smallest left seen. From 577 the walk reaches 7, which still steps, and so ends at
    // -3 and not at 2 as before.
    int lowest = j.left;
    while (j.left > 2) {
        StoryRules::FleeStep(j, w);
        lowest = std::min(lowest, j.left);
    }
    EXPECT_EQ(lowest, -3);
    StoryRules::FleeStep(j, w);
    EXPECT_EQ(j.left, 1280 - 107);
}

TEST(FleeStepWalk, TheWindowSizeIsReadWhenTheButtonJumps)
{
    Story w;
    Button b{2, 4, 97, 45, true};
    w.width = 900;
    w.height = 700;
    StoryRules::FleeStep(b, w);
    EXPECT_EQ(b.top, 700 - 55);
    EXPECT_EQ(b.left, 900 - 107);
    // Puts the button back where both axes jump, with the same window object now smaller. A size
    // remembered from the first jump would give 645 and 793 instead of 425 and 533.
    b.top = 4;
    b.left = 2;
    w.width = 640;
    w.height = 480;
    StoryRules::FleeStep(b, w);
    EXPECT_EQ(b.top, 480 - 55);
    EXPECT_EQ(b.left, 640 - 107);
}

// Top is stored before Left is read: a button whose Left() depended on its Top would see the new
// one. Recorded here through the order of the calls.
TEST(FleeStepWalk, TopIsStoredBeforeLeftIsRead)
{
    // These methods hide the ones in Button, which are not virtual. They are called only because
    // FleeStep works on the type it is given; through a Button reference the log would stay empty.
    struct Recorder : Button {
        std::vector<std::string>* log;
        int Left() const { log->push_back("read left"); return left; }
        int Top() const { log->push_back("read top"); return top; }
        void SetLeft(int v) { log->push_back("set left"); left = v; }
        void SetTop(int v) { log->push_back("set top"); top = v; }
    };
    std::vector<std::string> log;
    Recorder r;
    // Must be set before the step, since the logging methods write through this pointer without a
    // check.
    r.log = &log;
    Story w;
    StoryRules::FleeStep(r, w);
    // The exact match also shows that each coordinate is read once and written once.
    EXPECT_EQ(log, (std::vector<std::string>{"read top", "set top", "read left", "set left"}));
}

} // namespace
