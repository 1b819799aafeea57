// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The question for a window's frame before the map (_NET_REQUEST_FRAME_EXTENTS), counted as the
// window manager receives it, over three showings of the story window: a window manager that
// lists the question but never answers it (fluxbox) is asked once, and no later showing asks or
// waits for it again; one that answers (openbox) is asked at each showing; a window manager that
// takes the screen while the program runs is asked afresh, and none is asked where none runs.
#include "Desktop.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The questions for a frame sent to the root window, read on a connection of their own: senders
// send them with the substructure masks, the window manager's redirection and this notice alike.
class FrameQuestions {
public:
    explicit FrameQuestions(const std::string& display) : x_(display)
    {
        question_ = XInternAtom(x_, "_NET_REQUEST_FRAME_EXTENTS", False);
        XSelectInput(x_, DefaultRootWindow(x_.get()), SubstructureNotifyMask);
        XSync(x_, False);
    }

    // The questions about `window` the server has passed on so far.
    long About(XWindowId window)
    {
        XSync(x_, False);
        while (XPending(x_) > 0) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == question_)
                asked_.push_back(event.xclient.window);
        }
        return std::count(asked_.begin(), asked_.end(), window);
    }

private:
    XConnection x_;
    Atom question_ = None;
    std::vector<XWindowId> asked_;
};

struct Managers {
    const char* name;
    WindowManager first;
    // The window manager that takes the first one's place after the first showing, if any.
    std::optional<WindowManager> then;
    long questions;
};

void PrintTo(const Managers& m, std::ostream* out) { *out << m.name; }

// What the program has said on its standard output so far (Desktop::Launch keeps it).
std::string Said(const Desktop& desktop)
{
    std::ifstream file(desktop.OutputDir() + "/trocelo.stdout");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class FrameQuestion : public testing::TestWithParam<Managers> {};

// Hidden and shown again, twice, by the probe: three showings in all.
TEST_P(FrameQuestion, IsAskedOfEachWindowManagerUntilItFailsToAnswer)
{
    const Managers& m = GetParam();
    Desktop desktop(Desktop::Options{.windowManager = m.first});
    FrameQuestions questions(desktop.DisplayName());
    const auto program = desktop.Launch(FRAME_PROBE_PATH);
    std::optional<XWindowId> window;
    const auto shown = [&](int showing) {
        return desktop.WaitUntil([&] {
            window = desktop.FindWindow("FormTrocelo");
            return Said(desktop).find("shown " + std::to_string(showing) + "\n") != std::string::npos && window
                   && desktop.Viewable(*window);
        }, 60s);
    };
    ASSERT_TRUE(shown(1)) << "the story window did not show";
    for (int showing = 2; showing <= 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        if (showing == 2 && m.then)
            desktop.ReplaceWindowManager(*m.then);
        program->Signal(SIGUSR1);
        ASSERT_TRUE(shown(showing)) << "the story window was not shown again";
    }
    ASSERT_TRUE(desktop.Ping(*window)) << "the program does not answer";
    EXPECT_EQ(questions.About(*window), m.questions);
    desktop.Save(desktop.Grab(), std::string("shown-thrice-") + m.name);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FrameQuestion,
    testing::Values(Managers{"fluxbox", WindowManager::Fluxbox, {}, 1},
                    Managers{"openbox", WindowManager::Openbox, {}, 3},
                    // Asked once, unanswered; then openbox, at the two showings left.
                    Managers{"openbox_after_fluxbox", WindowManager::Fluxbox, WindowManager::Openbox, 3},
                    // Openbox at the first showing; then fluxbox, once.
                    Managers{"fluxbox_after_openbox", WindowManager::Openbox, WindowManager::Fluxbox, 2},
                    Managers{"none", WindowManager::Bare, {}, 0}),
    [](const testing::TestParamInfo<Managers>& info) { return std::string(info.param.name); });

} // namespace
