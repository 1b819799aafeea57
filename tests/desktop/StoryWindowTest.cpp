// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The story window as a person at a desktop meets it: real clicks, pointer motion and keys sent
// through XTEST to the real program, and what the X server then shows.
#include "StoryDesktop.h"

#include <QPainter>

using Picture::FindShift;

namespace {
const QRect Restored(-1, 207, 799, 534);
} // namespace

TEST_F(StoryDesktop, ChainByRealClicks)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    desktop->Save(desktop->Grab(), "story-start");
    EXPECT_TRUE(Picture::InkBox(desktop->Grab(MessageArea())).isEmpty()) << "the message line is not empty at start";

    ASSERT_NO_FATAL_FAILURE(ExpectNoReaction([&] {
        for (const char* b : {"Button2", "Button5", "Button3", "Button4"})
            desktop->Click(CenterOf(b));
    }, "clicking José, Diniz, Nicolau and Jacinto before João"));

    // Each answer makes the next listener's button usable: its caption turns from grey to navy.
    struct Step {
        const char* button;
        QString line;
        const char* enables;
    };
    const Step steps[] = {
        {"Button1", Lines::Joao, "Button2"},
        {"Button2", Lines::Jose, "Button5"},
        {"Button5", Lines::Diniz, "Button3"},
        {"Button1", Lines::Joao, "Button2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        ASSERT_NO_FATAL_FAILURE(Press(s.button, s.line));
        const QImage next = GrabSettled(OnScreen(s.enables));
        EXPECT_GT(Picture::CountNear(next, Picture::Navy, 60), 50) << s.enables << " does not look enabled";
    }
    // Clicks do nothing to Nicolau and Jacinto: they answer pointer motion only, and Jacinto is
    // not yet usable.
    const QImage jacinto = GrabSettled(OnScreen("Button4"));
    EXPECT_LT(Picture::CountNear(jacinto, Picture::Navy, 60), 10) << "Jacinto looks enabled before Nicolau fled";
    desktop->Save(desktop->Grab(), "story-chain");
}

TEST_F(StoryDesktop, FlightByRealPointerMotion)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Press("Button1", Lines::Joao));
    ASSERT_NO_FATAL_FAILURE(Press("Button2", Lines::Jose));
    ASSERT_NO_FATAL_FAILURE(Press("Button5", Lines::Diniz));
    ASSERT_NO_FATAL_FAILURE(ExpectNoReaction([&] { desktop->MoveTo(CenterOf("Button4")); },
                                             "moving over Jacinto before Nicolau fled"));

    const QRect client = Client();
    // Nothing of the layout stands at the right edge of the client area: whatever is drawn
    // there is the vertical scroll bar.
    const QRect barStrip(client.right() - 15, client.top(), 16, client.height());
    auto scrollBarShown = [&](const QImage& screen) { return Picture::InkShare(screen.copy(barStrip)) > 0.05; };
    const QImage nicolau = GrabSettled(OnScreen("Button3"));
    const QSize size = OnScreen("Button3").size();

    // Step by step up and to the left, until the top edge makes him jump to the bottom.
    int motions = 0;
    const Flight flight = FleeUntilTheJump("Button3", [&](const QImage& screen, bool jumped) {
        if (++motions == 1) {
            ASSERT_NO_FATAL_FAILURE(ExpectMessage(Lines::Nicolau));
        }
        EXPECT_EQ(scrollBarShown(screen), jumped) << "vertical scroll bar";
    });
    ASSERT_FALSE(HasFailure());
    const QPoint laidOut = flight.laidOut;
    const QPoint at = flight.onScreen;
    desktop->Save(desktop->Grab(), "story-flight-jumped");
    EXPECT_GT(laidOut.y() + layout->Scaled(45), client.height()) << "after the jump he reaches below the client area";

    // He goes on fleeing up and to the left, one step per motion over what shows of him: the
    // bar stays while he reaches below the client area, and goes once he is inside it. How far
    // below the jump puts him depends on the frame (the jump is measured from the outer height),
    // so follow him for as many steps as it takes.
    QPoint place = laidOut;
    QPoint shownAt = at;
    auto inside = [&] { return QRect(place, size).bottom() < client.height() && QRect(place, size).right() < client.width(); };
    for (int motion = 1; motion <= 10 && !inside(); ++motion) {
        SCOPED_TRACE("motion back " + std::to_string(motion));
        desktop->MoveTo(QRect(shownAt, size).intersected(client).center() + QPoint(motion % 2, 0));
        place -= QPoint(10, 10);
        shownAt = client.topLeft() + place;
        const QRect visible = QRect(shownAt, size).intersected(client);
        const QImage part = nicolau.copy(QRect(visible.topLeft() - shownAt, visible.size()));
        ASSERT_TRUE(desktop->WaitUntil([&] { return FindShift(desktop->Grab(), part, visible.topLeft(), 0).has_value(); },
                                       10s))
            << "Nicolau is not at " << shownAt.x() << "," << shownAt.y();
        EXPECT_EQ(scrollBarShown(GrabSettled()), !inside()) << "vertical scroll bar";
    }
    ASSERT_TRUE(inside()) << "Nicolau did not come back inside the client area";
    EXPECT_FALSE(scrollBarShown(GrabSettled())) << "the scroll bar stayed after Nicolau came back inside";

    // The first motion over Nicolau made Jacinto usable: now he flees too.
    const QRect jacinto = OnScreen("Button4");
    const QImage jacintoLook = GrabSettled(jacinto);
    desktop->MoveTo(jacinto.center());
    ASSERT_TRUE(desktop->WaitUntil([&] {
        return FindShift(desktop->Grab(), jacintoLook, jacinto.topLeft() - QPoint(10, 10), 0).has_value();
    }, 10s)) << "Jacinto did not flee";
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(Lines::Jacinto));
    desktop->Save(desktop->Grab(), "story-flight");
}

// --- the keyboard -----------------------------------------------------------------------------

class PressKey : public StoryDesktop, public ::testing::WithParamInterface<const char*> {};

TEST_P(PressKey, PressesJoaoAtStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(FocusedButton(), "Button1");
    desktop->Key(GetParam());
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(Lines::Joao));
}

INSTANTIATE_TEST_SUITE_P(Keys, PressKey, ::testing::Values("space", "Return"));

TEST_F(StoryDesktop, TabVisitsTheEnabledButtonsOnly)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto focusAfter = [&](const char* key) {
        const QImage before = GrabSettled();
        desktop->Key(key);
        desktop->WaitUntil([&] { return desktop->Grab() != before; }, 10s);
        return FocusedButton();
    };
    // At start only João and the close button are enabled.
    EXPECT_EQ(FocusedButton(), "Button1");
    EXPECT_EQ(focusAfter("Tab"), "BitBtn1");
    EXPECT_EQ(focusAfter("Tab"), "Button1");
    EXPECT_EQ(focusAfter("Shift+Tab"), "BitBtn1");
    EXPECT_EQ(focusAfter("Shift+Tab"), "Button1");

    // With José and Diniz enabled, Tab goes in creation order: João, José, the close button, Diniz.
    ASSERT_NO_FATAL_FAILURE(Press("Button1", Lines::Joao));
    ASSERT_NO_FATAL_FAILURE(Press("Button2", Lines::Jose));
    EXPECT_EQ(FocusedButton(), "Button2");
    EXPECT_EQ(focusAfter("Tab"), "BitBtn1");
    EXPECT_EQ(focusAfter("Tab"), "Button5");
    EXPECT_EQ(focusAfter("Tab"), "Button1");
    EXPECT_EQ(focusAfter("Shift+Tab"), "Button5");
    EXPECT_EQ(focusAfter("Shift+Tab"), "BitBtn1");
}

TEST_F(StoryDesktop, ArrowKeysReachThePanels)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto press = [&](const char* key) {
        const QImage before = GrabSettled();
        desktop->Key(key);
        desktop->WaitUntil([&] { return desktop->Grab() != before; }, 10s);
    };
    // From João, Right goes to the message line's panel: no button shows the focus, and Space
    // and Enter do nothing there. Left then comes back to João, and the screen is as it was.
    const QImage atStart = GrabSettled();
    press("Right");
    EXPECT_EQ(FocusedButton(), "");
    desktop->Key("space");
    desktop->Key("Return");
    desktop->Key("Left");
    EXPECT_TRUE(desktop->WaitUntil([&] { return desktop->Grab() == atStart; }, 10s))
        << "Space or Enter on the panel changed the screen";
    EXPECT_EQ(FocusedButton(), "Button1");
    // Left again reaches the story panel, and once more wraps to the close button.
    press("Up");
    EXPECT_EQ(FocusedButton(), "");
    press("Left");
    EXPECT_EQ(FocusedButton(), "BitBtn1");
    press("Down");
    EXPECT_EQ(FocusedButton(), "");
    EXPECT_TRUE(Picture::InkBox(desktop->Grab(MessageArea())).isEmpty()) << "something pressed João";
}

// --- closing ----------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    const char* stage; // "start", "panel" (focus on a panel), "chain" (all five enabled)
    const char* how;   // a key chord, "wm" (the window manager's close), "click" (the button)
};

class CloseWindow : public StoryDesktop, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWindow, EndsTheProgramWithExitCodeZero)
{
    const CloseCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    if (std::string(c.stage) == "panel") {
        const QImage before = GrabSettled();
        desktop->Key("Right");
        ASSERT_TRUE(desktop->WaitUntil([&] { return desktop->Grab() != before; }, 10s));
        ASSERT_EQ(FocusedButton(), "");
    } else if (std::string(c.stage) == "chain") {
        ASSERT_NO_FATAL_FAILURE(Press("Button1", Lines::Joao));
        ASSERT_NO_FATAL_FAILURE(Press("Button2", Lines::Jose));
        ASSERT_NO_FATAL_FAILURE(Press("Button5", Lines::Diniz));
        desktop->MoveTo(CenterOf("Button3"));
        ASSERT_NO_FATAL_FAILURE(ExpectMessage(Lines::Nicolau));
    }
    const std::string how = c.how;
    if (how == "wm")
        desktop->RequestClose(window);
    else if (how == "click")
        desktop->Click(CenterOf("BitBtn1"));
    else
        desktop->Key(how);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(desktop->FindWindow("FormTrocelo") && desktop->Viewable(*desktop->FindWindow("FormTrocelo")));
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWindow,
    ::testing::Values(CloseCase{"UpperF", "start", "F"}, CloseCase{"LowerF", "start", "f"},
                      CloseCase{"AltF", "start", "Alt+f"}, CloseCase{"FOnPanel", "panel", "F"},
                      CloseCase{"AltFAfterChain", "chain", "Alt+F"}, CloseCase{"LowerFAfterChain", "chain", "f"},
                      CloseCase{"AltF4", "start", "Alt+F4"}, CloseCase{"WindowManager", "chain", "wm"},
                      CloseCase{"CloseButton", "start", "click"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the window -------------------------------------------------------------------------------

TEST_F(StoryDesktop, OpensMaximizedAndRestoresToItsPlacement)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(desktop->Name(window), "FormTrocelo");
    // Maximized: the part of the screen the window manager gives (all of it under openbox and
    // xfwm4; fluxbox keeps its toolbar's strip), and the client area all of that inside the
    // frame it tells.
    const QRect workArea = desktop->WorkArea();
    EXPECT_EQ(desktop->FrameRect(window), workArea);
    const auto frame = desktop->FrameExtents(window);
    ASSERT_TRUE(frame && frame->size() == 4) << "no frame told";
    EXPECT_EQ(Client(), workArea.adjusted(int((*frame)[0]), int((*frame)[2]), -int((*frame)[1]), -int((*frame)[3])));

    // Restored by the window manager twice: the same outer bounds each time.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        desktop->RequestMaximized(window, false);
        const bool restored = desktop->WaitUntil([&] {
            return !desktop->Maximized(window) && desktop->FrameRect(window) == Restored;
        }, 10s);
        const QRect frame = desktop->FrameRect(window);
        ASSERT_TRUE(restored) << "restored frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                              << frame.height();
        // It stays there once the program has had its say.
        GrabSettled();
        EXPECT_EQ(desktop->FrameRect(window), Restored);
        desktop->RequestMaximized(window, true);
        ASSERT_TRUE(desktop->WaitUntil([&] {
            return desktop->Maximized(window) && desktop->FrameRect(window).width() == Desktop::ScreenWidth;
        }, 10s));
    }
    desktop->RequestMaximized(window, false);
    ASSERT_TRUE(desktop->WaitUntil([&] { return desktop->FrameRect(window) == Restored; }, 10s));
    GrabSettled();
    // The controls keep their laid-out places on the client area, wherever it now is.
    ASSERT_NO_FATAL_FAILURE(Press("Button1", Lines::Joao));
    desktop->Save(desktop->Grab(), "story-restored");
}

// --- high density -----------------------------------------------------------------------------

// A density of fonts of 192 with Qt's scaling switched off: Qt leaves the pixels as they are, and
// the layout follows the density itself (where Qt scales, it scales the whole window instead:
// ScreensTest).
TEST_F(StoryDesktop, HighDensityScalesTheLayoutWithoutClipping)
{
    ASSERT_NO_FATAL_FAILURE(Start(192, DefaultWindowManager(), {"QT_ENABLE_HIGHDPI_SCALING=0"}));
    ASSERT_EQ(layout->Numerator() * 1.0 / layout->Denominator() > 1.5, true)
        << "the layout should grow at 192 dpi (" << layout->Numerator() << "/" << layout->Denominator() << ")";
    const QRect client = Client();
    QImage screen = GrabSettled();
    desktop->Save(screen, "story-192dpi");

    // The story panel's raised bevel stands where the scaled layout puts it.
    const QRect panel = OnScreen("Panel2");
    EXPECT_EQ(QColor(screen.pixel(panel.left() + 5, panel.top())), QColor(Qt::white));
    EXPECT_EQ(QColor(screen.pixel(panel.left(), panel.top() + 5)), QColor(Qt::white));
    EXPECT_NE(QColor(screen.pixel(panel.left() + 5, panel.top() - 1)), QColor(Qt::white));

    // The scaled content is wider than the screen: drag the horizontal bar's slider to the right
    // end, so that the whole story panel is on the screen.
    ASSERT_GT(panel.right(), client.right() - 16) << "the story panel should reach past the client area";
    desktop->Drag(QPoint(client.center().x(), client.bottom() - 4), QPoint(client.right(), client.bottom() - 4));
    ASSERT_TRUE(desktop->WaitUntil([&] { return desktop->Grab() != screen; }, 10s)) << "the window did not scroll";
    screen = GrabSettled();
    desktop->Save(screen, "story-192dpi-scrolled");

    // Find the panel on the screen by its top bevel line: the first run of white on its row.
    const int row = panel.top();
    int left = client.left();
    while (left < client.right() && QColor(screen.pixel(left, row)) != QColor(Qt::white))
        ++left;
    int right = left;
    while (right + 1 < client.right() && QColor(screen.pixel(right + 1, row)) == QColor(Qt::white))
        ++right;
    ASSERT_GT(left, client.left());
    // The run ends where the shadow of the right edge begins, at the panel's last column.
    const int scrolled = panel.left() - left;
    EXPECT_GT(scrolled, 0);
    right += 1;
    EXPECT_EQ(QColor(screen.pixel(right, row)), QColor(128, 128, 128));
    EXPECT_EQ(right - left + 1, panel.width()) << "the whole story panel is on the screen";

    // Every story line is drawn whole, inside the panel.
    for (const char* name : {"Label1", "Label3", "Label4", "Label5", "Label6"}) {
        SCOPED_TRACE(name);
        const QRect label = layout->Rect(name).translated(client.topLeft() - QPoint(scrolled, 0));
        const QRect band(left + 2, label.top(), right - left - 3, label.height());
        const QImage line = screen.copy(band);
        const QRect ink = Picture::InkBox(line).translated(band.topLeft());
        const QImage expected = Picture::RenderText(layout->Caption(name), layout->FontOf(name));
        const QRect expectedInk = Picture::InkBox(expected);
        EXPECT_NEAR(ink.width(), expectedInk.width(), 2) << "the line is not drawn whole";
        EXPECT_GE(Picture::InkLikeness(line, expected), 0.85);
        EXPECT_GT(ink.left(), left + 1);
        EXPECT_LT(ink.right(), right - 1);
    }
    // And so are the buttons' captions inside the buttons (with the focus moved to a panel, so
    // that no focus rectangle is drawn over one).
    desktop->Key("Right");
    ASSERT_TRUE(desktop->WaitUntil([&] { return desktop->Grab() != screen; }, 10s));
    screen = GrabSettled();
    for (const char* name : {"Button1", "Button2", "Button5", "Button3", "Button4"}) {
        SCOPED_TRACE(name);
        const QRect button = layout->Rect(name).translated(client.topLeft() - QPoint(scrolled, 0)).adjusted(4, 4, -4, -4);
        const QRect ink = Picture::InkBox(screen.copy(button));
        const QImage expected = Picture::RenderText(layout->Caption(name), layout->FontOf(name));
        EXPECT_NEAR(ink.width(), Picture::InkBox(expected).width(), 3);
        EXPECT_GT(ink.left(), 0);
        EXPECT_LT(ink.right(), button.width() - 1);
    }

    // The window's outer bounds are those of the layout, not scaled a second time.
    desktop->RequestMaximized(window, false);
    EXPECT_TRUE(desktop->WaitUntil([&] { return desktop->FrameRect(window) == Restored; }, 10s))
        << "restored at " << desktop->FrameRect(window).width() << "x" << desktop->FrameRect(window).height();
}
