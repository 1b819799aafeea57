// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The story window under the window managers people use, and with none: once it is up, the window
// manager and the user decide where it stands, and the program never undoes what they did.
#include "StoryDesktop.h"

#include <iostream>

namespace {

const QRect Restored(-1, 207, 799, 534);
// How long the program's window waits for the window manager's reports to stop before it judges
// its placement (TForm::SettlingTime).
constexpr auto FormSettlingTime = std::chrono::milliseconds(200);

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

} // namespace

void PrintTo(WindowManager windowManager, std::ostream* out) { *out << NameOf(windowManager); }

namespace {

std::string NameOfParam(const testing::TestParamInfo<WindowManager>& info) { return TestNameOf(info.param); }

} // namespace

class UnderWindowManager : public StoryDesktop, public testing::WithParamInterface<WindowManager> {
protected:
    // What shows of a frame: icewm puts a maximized window's borders beyond the screen's edges.
    static QRect OnTheScreen(const QRect& frame)
    {
        return frame.intersected(QRect(0, 0, Desktop::ScreenWidth, Desktop::ScreenHeight));
    }

    bool Managed() const { return GetParam() != WindowManager::Bare; }
    // GNOME's and KDE Plasma's, on X11 or as the X window manager of their Wayland compositor.
    bool Mutter() const { return GetParam() == WindowManager::Mutter || GetParam() == WindowManager::MutterWayland; }
    bool Kwin() const { return GetParam() == WindowManager::Kwin || GetParam() == WindowManager::KwinWayland; }

    // Whether `frame` is the laid-out outer bounds as the window manager restores them. KDE's and
    // GNOME's (as metacity and jwm) keep a frame wholly on the screen, and may move the one laid
    // out at left -1 to 0; whether they do depends on whether their constraint or the program's
    // own placement after the first restore came last, so either is right there.
    bool IsLaidOut(const QRect& frame) const
    {
        const bool keepsFramesOnTheScreen = Kwin() || Mutter();
        return frame == Restored || (keepsFramesOnTheScreen && frame == Restored.translated(1, 0));
    }

    // Asks the window manager to restore the window and waits until it stands at its laid-out
    // bounds (IsLaidOut), not maximized.
    void RestoreToLaidOut()
    {
        desktop->RequestMaximized(window, false);
        const bool restored = desktop->WaitUntil([&] {
            return !desktop->Maximized(window) && IsLaidOut(desktop->FrameRect(window));
        }, 10s);
        ASSERT_TRUE(restored) << "restored at " << Describe(desktop->FrameRect(window)) << ", not "
                              << Describe(Restored);
    }

    // Asks the window manager to restore the window (as a taskbar does) and waits until the
    // window stands at `bounds`, not maximized.
    void RestoreTo(const QRect& bounds)
    {
        desktop->RequestMaximized(window, false);
        const bool restored = desktop->WaitUntil([&] {
            return !desktop->Maximized(window) && desktop->FrameRect(window) == bounds;
        }, 10s);
        ASSERT_TRUE(restored) << "restored at " << Describe(desktop->FrameRect(window)) << ", not " << Describe(bounds);
    }

    void Maximize()
    {
        desktop->RequestMaximized(window, true);
        const QRect area = desktop->WorkArea();
        const bool maximized = desktop->WaitUntil([&] {
            return desktop->Maximized(window) && OnTheScreen(desktop->FrameRect(window)).width() == area.width();
        }, 10s);
        ASSERT_TRUE(maximized) << "not maximized: " << Describe(desktop->FrameRect(window));
    }

    // Waits until the program has answered what the window manager told it: it has handled the
    // reports once it answers a ping. While its first restore is owed it places the window once
    // the reports have stopped for its settling time (TForm::SettlingTime, 200 ms), so the
    // second ping is sent that long after the first answer.
    void LetTheProgramAnswer()
    {
        ASSERT_TRUE(desktop->Ping(window, FormSettlingTime)) << "the program does not answer";
        GrabSettled();
        desktop->Pump();
    }
};

// With no window manager nothing maximizes or restores a window, and there is no title bar to
// drag: these run only under a window manager.
class UnderAWindowManager : public UnderWindowManager {};

// Restored, the window has the laid-out outer bounds; with no window manager there is no frame,
// nothing maximizes it, and the window itself stands there.
TEST_P(UnderWindowManager, RestoredTheWindowHasItsLaidOutOuterBounds)
{
    ASSERT_NO_FATAL_FAILURE(Start(96, GetParam()));
    if (Managed()) {
        ASSERT_NO_FATAL_FAILURE(RestoreToLaidOut());
    } else {
        EXPECT_EQ(desktop->FrameRect(window), Restored);
        EXPECT_EQ(desktop->ClientRect(window), Restored);
    }
    LetTheProgramAnswer();
    EXPECT_TRUE(IsLaidOut(desktop->FrameRect(window))) << Describe(desktop->FrameRect(window));
    desktop->Save(desktop->Grab(), "restored-" + std::string(NameOf(GetParam())));
}

// Five rounds of maximize and restore through the window manager, as a taskbar asks them: each
// maximize still holds a second later, each restore gives the laid-out bounds.
TEST_P(UnderAWindowManager, MaximizeAndRestoreHoldFiveRoundsRunning)
{
    ASSERT_NO_FATAL_FAILURE(Start(96, GetParam()));
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(RestoreToLaidOut());
        LetTheProgramAnswer();
        EXPECT_TRUE(IsLaidOut(desktop->FrameRect(window))) << Describe(desktop->FrameRect(window));
        EXPECT_FALSE(desktop->Maximized(window));
        ASSERT_NO_FATAL_FAILURE(Maximize());
        LetTheProgramAnswer();
        EXPECT_TRUE(desktop->Maximized(window)) << "the maximize was undone";
        EXPECT_EQ(OnTheScreen(desktop->FrameRect(window)).width(), desktop->WorkArea().width());
    }
}

// Dragged by its title bar, the restored window stays where it is dropped, and a maximize and a
// restore bring it back there.
TEST_P(UnderAWindowManager, ADraggedWindowStaysWhereTheUserPutIt)
{
    // Measured: under both, the drag below leaves the window where it was (0,207), the pointer
    // never held.
    if (GetParam() == WindowManager::MutterWayland || GetParam() == WindowManager::KwinWayland)
        GTEST_SKIP() << "XTEST's pointer is XWayland's own: " << NameOf(GetParam())
                     << " moves a window only for its own seat's pointer, which XTEST does not move, so a title-bar "
                        "drag typed through XTEST cannot move the window";
    ASSERT_NO_FATAL_FAILURE(Start(96, GetParam()));
    ASSERT_NO_FATAL_FAILURE(RestoreToLaidOut());
    LetTheProgramAnswer();
    QRect restored = desktop->FrameRect(window);
    ASSERT_TRUE(IsLaidOut(restored)) << Describe(restored);
    const auto extents = desktop->FrameExtents(window);
    ASSERT_TRUE(extents && extents->at(2) > 4) << "no title bar";
    const QPoint offset(150, 100);
    // mutter 43 on X11, on a loaded machine, now and then matches the press on the title bar with
    // no window at all (its verbose log says "Syncing events" where it says "Doing grab op 1"
    // otherwise) and never starts the move, however long the button is held; it still does so
    // once it has handed on the settings it read as it started. Where those came late, applying
    // them kept the window on the screen, from -1,207 to 0,207, which is not the drag. A user
    // whose drag did not take presses again; so does the hand here, up to three times. Whether a
    // move starts is the window manager's alone: the program sees no press on its frame. The drag
    // has taken once the window follows it down.
    constexpr int tries = 3;
    int tried = 0;
    for (bool took = false; !took;) {
        ASSERT_LT(tried, tries) << "no drag of " << tries << " moved the window: at "
                                << Describe(desktop->FrameRect(window));
        ++tried;
        const QPoint grip(restored.x() + 120, restored.y() + int(extents->at(2)) / 2);
        took = desktop->Drag(grip, grip + offset, [&] { return desktop->FrameRect(window).y() != restored.y(); });
        if (!took) {
            // Once the window manager has given the pointer back, from where the window stands.
            desktop->WaitUntil([&] { return !desktop->PointerHeld(); }, 10s);
            LetTheProgramAnswer();
            restored = desktop->FrameRect(window);
        }
    }
    if (tried > 1)
        std::cout << "the window manager took the drag at try " << tried << " of " << tries << "\n";
    // The window manager decides how far the drag takes the window (some start the move only at
    // the first motion, and a busy machine loses motions): wherever it drops it, it stays there.
    // It has dropped it once it has moved it and no longer holds the pointer. mutter handles
    // input at its frame clock and, on a busy machine, is still moving the window well after the
    // button was let go, at times resting halfway for longer than two reads, and mutter 48 lets
    // go of the pointer before it has made the last move. It follows every motion, so under
    // mutter the window has been dropped once it stands where the drag ends.
    const QRect dragEnd = restored.translated(offset);
    QRect dropped;
    const bool moved = desktop->WaitUntil([&] {
        const bool held = desktop->PointerHeld(); // before the frame is read: a drop between counts next time
        const QRect now = desktop->FrameRect(window);
        const bool settled = Mutter() ? now == dragEnd : !held && now == dropped && now != restored;
        dropped = now;
        return settled;
    }, 10s);
    ASSERT_TRUE(moved) << "the drag did not move the window: at " << Describe(desktop->FrameRect(window))
                       << (desktop->PointerHeld() ? ", the pointer still held" : "");
    // kwin, on a loaded machine, now and then tiles the dragged window to a column of the screen's
    // whole height (4,4 315x1016), during the drag or once it has settled, its edge tiling turned
    // off or not; not yet understood. The program never puts its window there (it places only
    // the laid-out bounds), so that is kwin's doing, not a drag undone, and the rest of the test
    // has no ground.
    const auto tiledByKwin = [&](const QRect& frame) {
        return Kwin() && frame != restored && frame.size() != restored.size()
               && frame.height() >= desktop->WorkArea().height() - 10;
    };
    if (tiledByKwin(dropped))
        GTEST_SKIP() << "kwin tiled the dragged window at " << Describe(dropped);
    EXPECT_EQ(dropped.size(), restored.size()) << "dragged to " << Describe(dropped);
    LetTheProgramAnswer();
    if (tiledByKwin(desktop->FrameRect(window)))
        GTEST_SKIP() << "kwin tiled the dropped window at " << Describe(desktop->FrameRect(window));
    EXPECT_EQ(desktop->FrameRect(window), dropped) << "the drag was undone";
    desktop->Save(desktop->Grab(), "dragged-" + std::string(NameOf(GetParam())));

    ASSERT_NO_FATAL_FAILURE(Maximize());
    LetTheProgramAnswer();
    ASSERT_NO_FATAL_FAILURE(RestoreTo(dropped));
    LetTheProgramAnswer();
    EXPECT_EQ(desktop->FrameRect(window), dropped);
}

// Moved by a pager, the restored window stays where the pager put it (fluxbox 1.3 grows a window
// by its title bar's height on such a move, the program's or any other).
TEST_P(UnderAWindowManager, AWindowMovedByAPagerStaysWhereItPutIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(96, GetParam()));
    ASSERT_NO_FATAL_FAILURE(RestoreToLaidOut());
    LetTheProgramAnswer();
    ASSERT_TRUE(IsLaidOut(desktop->FrameRect(window))) << Describe(desktop->FrameRect(window));
    const QPoint paged(300, 150);
    desktop->RequestMove(window, paged);
    EXPECT_TRUE(desktop->WaitUntil([&] { return desktop->FrameRect(window).topLeft() == paged; }, 10s))
        << "moved by the pager to " << Describe(desktop->FrameRect(window));
    GrabSettled();
    const QRect placed = desktop->FrameRect(window);
    LetTheProgramAnswer();
    EXPECT_EQ(desktop->FrameRect(window), placed) << "the pager's move was undone";
    EXPECT_EQ(placed.topLeft(), paged);
}

// Nicolau's jump to the bottom is measured from the window's outer height, frame and caption bar
// included, whatever frame the window manager draws (and with none, from the window itself).
TEST_P(UnderWindowManager, NicolausJumpIsMeasuredFromTheOuterSize)
{
    ASSERT_NO_FATAL_FAILURE(Start(96, GetParam()));
    if (Managed()) {
        ASSERT_NO_FATAL_FAILURE(RestoreToLaidOut());
        LetTheProgramAnswer();
    }
    ASSERT_NO_FATAL_FAILURE(Press("Button1", Lines::Joao));
    ASSERT_NO_FATAL_FAILURE(Press("Button2", Lines::Jose));
    ASSERT_NO_FATAL_FAILURE(Press("Button5", Lines::Diniz));
    const Flight flight = FleeUntilTheJump("Button3");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(flight.laidOut.y(), Restored.height() - 45 - 10);
    desktop->Save(desktop->Grab(), "jumped-" + std::string(NameOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnderWindowManager,
                         testing::Values(WindowManager::Openbox, WindowManager::Xfwm4, WindowManager::Fluxbox, WindowManager::Icewm,
                                         WindowManager::Mutter, WindowManager::Kwin, WindowManager::Bare,
                                         WindowManager::MutterWayland, WindowManager::KwinWayland),
                         NameOfParam);
INSTANTIATE_TEST_SUITE_P(Desktops, UnderAWindowManager,
                         testing::Values(WindowManager::Openbox, WindowManager::Xfwm4, WindowManager::Fluxbox, WindowManager::Icewm,
                                         WindowManager::Mutter, WindowManager::Kwin, WindowManager::MutterWayland,
                                         WindowManager::KwinWayland),
                         NameOfParam);
