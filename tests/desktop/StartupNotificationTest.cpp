// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// A launcher that starts the program from its menu entry (StartupNotify=true) gives it a startup
// id in DESKTOP_STARTUP_ID and shows a busy cursor until the program says it is up. The program
// must end that notice with its first window, the splash: else the launcher's busy cursor stays
// through the whole wait and after.
#include "Desktop.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The startup-notification messages broadcast on the root window (_NET_STARTUP_INFO_BEGIN, then
// _NET_STARTUP_INFO, 20 bytes at a time, up to a NUL), read on a connection of their own.
class StartupMessages {
public:
    explicit StartupMessages(const std::string& display)
        : x_(XOpenDisplay(display.c_str()))
    {
        if (!x_)
            return;
        begin_ = XInternAtom(x_, "_NET_STARTUP_INFO_BEGIN", False);
        more_ = XInternAtom(x_, "_NET_STARTUP_INFO", False);
        // Senders send to the root window with the property-change mask.
        XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask);
        XSync(x_, False);
    }
    ~StartupMessages()
    {
        if (x_)
            XCloseDisplay(x_);
    }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    bool Open() const { return x_ != nullptr; }

    // Reads what has come; returns the messages completed so far, in order.
    const std::vector<std::string>& Read()
    {
        while (XPending(x_) > 0) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type != ClientMessage || event.xclient.format != 8)
                continue;
            const XClientMessageEvent& message = event.xclient;
            if (message.message_type == begin_)
                partial_[message.window].clear();
            else if (message.message_type != more_ || !partial_.contains(message.window))
                continue;
            std::string& text = partial_[message.window];
            for (int i = 0; i < 20; ++i) {
                if (message.data.b[i] == '\0') {
                    complete_.push_back(text);
                    partial_.erase(message.window);
                    break;
                }
                text += message.data.b[i];
            }
        }
        return complete_;
    }

private:
    Display* x_ = nullptr;
    Atom begin_ = None, more_ = None;
    std::map<Window, std::string> partial_;
    std::vector<std::string> complete_;
};

} // namespace

TEST(StartupNotification, TheSplashEndsTheLaunchersNotice)
{
    Desktop desktop;
    StartupMessages messages(desktop.DisplayName());
    ASSERT_TRUE(messages.Open());
    const std::string id = "trocelo-desktop-test-" + std::to_string(::getpid()) + "_TIME0";
    const std::string removal = "remove: ID=" + id;

    const auto program = desktop.Launch(TROCELO_PATH, {"DESKTOP_STARTUP_ID=" + id});

    // The notice ends before the story window is made: while the splash is up.
    bool storyUpBeforeTheRemoval = false;
    const bool removed = desktop.WaitUntil([&] {
        for (const std::string& message : messages.Read())
            if (message == removal)
                return true;
        const auto story = desktop.FindWindow("FormTrocelo");
        storyUpBeforeTheRemoval = storyUpBeforeTheRemoval || (story && desktop.Viewable(*story));
        return false;
    }, 60s);
    ASSERT_TRUE(removed) << "no \"" << removal << "\" came; messages seen: " << messages.Read().size();
    EXPECT_FALSE(storyUpBeforeTheRemoval) << "the notice ended only with the story window";
    const auto splash = desktop.FindWindow("SplashForm");
    ASSERT_TRUE(splash) << "the notice ended before the splash window was made";
    EXPECT_EQ(messages.Read().size(), 1u) << "the program sent other startup messages too";

    // The id was the launcher's for this one start: the story window sends nothing of its own.
    // F goes to the window with the keyboard focus, so it is typed once the story window has it.
    std::optional<XWindowId> story;
    ASSERT_TRUE(desktop.WaitUntil([&] {
        story = desktop.FindWindow("FormTrocelo");
        return story && desktop.Viewable(*story) && desktop.HasKeyboardFocus(*story);
    }, 120s)) << "no story window with the keyboard focus";
    EXPECT_EQ(messages.Read().size(), 1u);
    desktop.Key("F");
    const std::optional<int> status = program->Wait(30s);
    ASSERT_TRUE(status) << "F did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}
