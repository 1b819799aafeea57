// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The question for a window's frame before the map (_NET_REQUEST_FRAME_EXTENTS), counted as the
// window manager receives it, over three showings of the story window: a window manager that
// lists the question but never answers it (fluxbox 1.3.5, Debian 12's) is asked once, and no later
// showing asks or waits for it again; one that answers (openbox; fluxbox 1.3.7, Debian 13's) is
// asked at each showing; a window manager that takes the screen while the program runs is asked
// afresh, and none is asked where none runs. And the real program, which shows its splash first:
// the question put for the story window to come while the splash shows, and the story window
// asked only where the manager has answered that. Whether a manager answers is asked of it here,
// by a window of the test's own, so that the count expected is the one for the manager that runs.
#include "Desktop.h"
#include "XConnection.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Defined with the window manager table's tests.
void PrintTo(WindowManager windowManager, std::ostream* out);

namespace {

// The questions for a frame sent to the root window, read on a connection of their own: senders
// send them with the substructure masks, the window manager's redirection and this notice alike.
// The top-level windows made are heard among them, in the order the server passed both on.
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
        Read();
        return std::count(heard_.begin(), heard_.end(), Heard{true, window});
    }

    // The windows asked about before `window` was made (all asked about if it never was), once
    // for each question.
    std::vector<XWindowId> AskedBeforeMade(XWindowId window)
    {
        Read();
        std::vector<XWindowId> asked;
        for (const Heard& h : heard_) {
            if (!h.question && h.window == window)
                break;
            if (h.question)
                asked.push_back(h.window);
        }
        return asked;
    }

private:
    struct Heard {
        bool question = false; // else the window was made
        XWindowId window = 0;
        bool operator==(const Heard&) const = default;
    };

    void Read()
    {
        XSync(x_, False);
        while (XPending(x_) > 0) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == question_)
                heard_.push_back({true, event.xclient.window});
            else if (event.type == CreateNotify)
                heard_.push_back({false, event.xcreatewindow.window});
        }
    }

    XConnection x_;
    Atom question_ = None;
    std::vector<Heard> heard_;
};

// Whether the window manager on `display` answers the question for a window of the test's own
// within a second (a manager that answers does so in milliseconds): the answer is the window's
// own property, told as it is set.
bool AnswersTheQuestion(const std::string& display)
{
    XConnection x(display);
    const Atom question = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(x, DefaultRootWindow(x.get()), 0, 0, 300, 200, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &attributes);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = question;
    event.xclient.format = 32;
    XSendEvent(x, DefaultRootWindow(x.get()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x);
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!answered && AwaitEvent(x, end))
        while (!answered && XPending(x) > 0) {
            XEvent told;
            XNextEvent(x, &told);
            answered = told.type == PropertyNotify && told.xproperty.atom == extents
                       && told.xproperty.state == PropertyNewValue;
        }
    XDestroyWindow(x, probe);
    XSync(x, False);
    return answered;
}

// The questions a window manager gets over `showings` showings: one at each where it answers,
// one in all where it lets the first go unanswered, none where no manager runs.
long QuestionsFor(WindowManager manager, bool answers, int showings)
{
    if (manager == WindowManager::Bare || showings == 0)
        return 0;
    return answers ? showings : 1;
}

struct Managers {
    const char* name;
    WindowManager first;
    // The window manager that takes the first one's place after the first showing, if any.
    std::optional<WindowManager> then;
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
    const bool firstAnswers = m.first != WindowManager::Bare && AnswersTheQuestion(desktop.DisplayName());
    bool thenAnswers = false;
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
        if (showing == 2 && m.then) {
            desktop.ReplaceWindowManager(*m.then);
            // The new window manager has put the window into a frame of its own, and the program
            // has heard of it.
            ASSERT_TRUE(desktop.WaitUntil([&] {
                return desktop.Viewable(*window) && desktop.FrameRect(*window) != desktop.ClientRect(*window);
            }, 30s)) << "the new window manager did not take the window: "
                     << (desktop.Viewable(*window) ? "viewable" : "not viewable") << ", frame "
                     << desktop.FrameRect(*window).width() << "x" << desktop.FrameRect(*window).height() << ", client "
                     << desktop.ClientRect(*window).width() << "x" << desktop.ClientRect(*window).height()
                     << "; screen in " << desktop.Save(desktop.Grab(), "not-taken");
            ASSERT_TRUE(desktop.Ping(*window)) << "the program does not answer";
            thenAnswers = AnswersTheQuestion(desktop.DisplayName());
        }
        program->Signal(SIGUSR1);
        ASSERT_TRUE(shown(showing)) << "the story window was not shown again; the program said: " << Said(desktop)
                                    << (desktop.Viewable(*window) ? "(viewable)" : "(not viewable)");
    }
    ASSERT_TRUE(desktop.Ping(*window)) << "the program does not answer";
    const long expected = m.then ? QuestionsFor(m.first, firstAnswers, 1) + QuestionsFor(*m.then, thenAnswers, 2)
                                 : QuestionsFor(m.first, firstAnswers, 3);
    EXPECT_EQ(questions.About(*window), expected)
        << NameOf(m.first) << (firstAnswers ? " answers" : " does not answer")
        << (m.then ? std::string(", then ") + std::string(NameOf(*m.then)) + (thenAnswers ? " answers" : " does not")
                   : std::string());
    desktop.Save(desktop.Grab(), std::string("shown-thrice-") + m.name);
}

// The real program: while its splash shows, one question is put for the story window to come,
// about a window of its own that is not the story window, before the story window is even made
// (which is after the splash's wait). Where the manager answers it, the story window is asked for
// its own frame once, as it always was; where it does not (fluxbox 1.3.5), the story window is
// shown asking nothing, so its show waits for no question of its own, only for what is left of the
// 200 ms since the splash asked (none where the splash stayed up longer).
class FrameQuestionAhead : public testing::TestWithParam<WindowManager> {};

TEST_P(FrameQuestionAhead, IsPutWhileTheSplashShowsAndTheStoryWindowAsksOnlyOfAManagerThatAnswers)
{
    Desktop desktop(Desktop::Options{.windowManager = GetParam()});
    const bool answers = AnswersTheQuestion(desktop.DisplayName());
    FrameQuestions questions(desktop.DisplayName());
    const auto program = desktop.Launch(TROCELO_PATH);
    std::optional<XWindowId> story;
    ASSERT_TRUE(desktop.WaitUntil([&] {
        story = desktop.FindWindow("FormTrocelo");
        return story && desktop.Viewable(*story);
    }, 60s)) << "the story window did not show";
    ASSERT_TRUE(desktop.Ping(*story)) << "the program does not answer";
    const std::vector<XWindowId> ahead = questions.AskedBeforeMade(*story);
    EXPECT_EQ(ahead.size(), 1u) << "questions before the story window was made";
    if (!ahead.empty()) {
        EXPECT_NE(ahead[0], *story);
        EXPECT_EQ(questions.About(ahead[0]), 1) << "the window asked about for the windows to come";
    }
    EXPECT_EQ(questions.About(*story), answers ? 1 : 0)
        << NameOf(GetParam()) << (answers ? " answers" : " does not answer");
}

// The window managers on the table that list the question (kwin and i3 do not).
INSTANTIATE_TEST_SUITE_P(Desktops, FrameQuestionAhead,
                         testing::Values(WindowManager::Fluxbox, WindowManager::Openbox, WindowManager::Xfwm4,
                                         WindowManager::Icewm, WindowManager::Mutter),
                         [](const testing::TestParamInfo<WindowManager>& info) {
                             return std::string(NameOf(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(
    Desktops, FrameQuestion,
    testing::Values(Managers{"fluxbox", WindowManager::Fluxbox, {}},
                    Managers{"openbox", WindowManager::Openbox, {}},
                    Managers{"openbox_after_fluxbox", WindowManager::Fluxbox, WindowManager::Openbox},
                    Managers{"fluxbox_after_openbox", WindowManager::Openbox, WindowManager::Fluxbox},
                    Managers{"none", WindowManager::Bare, {}}),
    [](const testing::TestParamInfo<Managers>& info) { return std::string(info.param.name); });

} // namespace
