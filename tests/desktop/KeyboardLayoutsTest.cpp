// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The story window's keys on other keyboard layouts, pressed by keycode through XTEST as a
// keyboard sends them: the layout decides what each key means.
#include "StoryDesktop.h"

namespace {

// Keycodes of the evdev keyboard the private desktop's X server has.
constexpr unsigned TabKey = 23;
constexpr unsigned EnterKey = 36;
constexpr unsigned GKey = 42;  // beside the key labelled F
constexpr unsigned LabelledF = 41;
constexpr unsigned DvorakF = 29;  // Dvorak puts F where the US layout has Y

struct LayoutCase {
    const char* name;
    const char* layouts;  // as setxkbmap -layout takes them
    const char* variants;
    int active;  // which of them is on
    unsigned fKey;  // the key that means F there
    bool alt;  // pressed with Alt
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

} // namespace

class KeyboardLayout : public StoryDesktop, public ::testing::WithParamInterface<LayoutCase> {};

// Tab and Enter work as on a US keyboard; Ctrl or the logo key with F, and the letter beside it,
// do nothing; the key that means F there ends the program, alone and with Alt.
TEST_P(KeyboardLayout, TheKeyThatMeansFEndsTheProgram)
{
    const LayoutCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(96, DefaultWindowManager(), {}, [&](Desktop& d) {
        d.SetKeyboardLayouts(c.layouts, c.variants, c.active);
    }));
    ASSERT_NO_FATAL_FAILURE(ExpectNoReaction([&] {
        desktop->KeyByCode(c.fKey, {"Ctrl"});
        desktop->KeyByCode(c.fKey, {"Super"});
        desktop->KeyByCode(GKey);
        desktop->KeyByCode(GKey, {"Alt"});
    }, "Ctrl and Super with F, and G alone and with Alt"));
    ASSERT_TRUE(program->Running()) << "the program ended on a key that is not F";

    desktop->KeyByCode(EnterKey);
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(Lines::Joao));
    const QImage before = GrabSettled();
    desktop->KeyByCode(TabKey);
    desktop->WaitUntil([&] { return desktop->Grab() != before; }, 10s);
    EXPECT_EQ(FocusedButton(), "Button2") << "Tab did not move on to José";

    if (c.alt)
        desktop->KeyByCode(c.fKey, {"Alt"});
    else
        desktop->KeyByCode(c.fKey);
    EXPECT_EQ(WaitForExit(), 0) << (c.alt ? "Alt+F" : "F") << " did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayout,
    ::testing::ValuesIn([] {
        const LayoutCase layouts[] = {
            {"us", "us", "", 0, LabelledF, false},
            {"fr", "fr", "", 0, LabelledF, false},
            {"us_dvorak", "us", "dvorak", 0, DvorakF, false},
            {"ru", "ru", "", 0, LabelledF, false},
            {"gr", "gr", "", 0, LabelledF, false},
            {"ara", "ara", "", 0, LabelledF, false},
            {"il", "il", "", 0, LabelledF, false},
            {"us_ru_second", "us,ru", "", 1, LabelledF, false},
            {"dvorak_ru_second", "us,ru", "dvorak,", 1, DvorakF, false},
        };
        std::vector<LayoutCase> cases;
        for (LayoutCase c : layouts) {
            cases.push_back(c);
            c.alt = true;
            cases.push_back(c);
        }
        return cases;
    }()),
    [](const auto& info) { return std::string(info.param.name) + (info.param.alt ? "_AltF" : "_F"); });
