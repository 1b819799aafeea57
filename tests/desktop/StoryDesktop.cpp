// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StoryDesktop.h"

#include <sys/wait.h>

// Runs the real program on its own desktop and judges it by pixels: grabs are compared with the
// computed layout, rendered text or earlier grabs. Start has to succeed first, because it fills
// desktop, layout, program and window, on which the other methods work. Places come from the
// layout, shifted by the client area's current origin, so they follow the window when it moves.
// Checks poll with a time bound, and several then grab the settled screen, so that a half-drawn
// picture is not judged.
void StoryDesktop::Start(int dpi, WindowManager windowManager, const std::vector<std::string>& env,
                         const std::function<void(Desktop&)>& prepare)
{
    desktop = std::make_unique<Desktop>(Desktop::Options{dpi, windowManager});
    layout.emplace(dpi);
    if (prepare)
        prepare(*desktop);
    program = desktop->Launch(TROCELO_PATH, env);
    std::optional<XWindowId> found;
    // The id found is kept outside the wait, so the failure text below can tell a window that
    // never appeared from one that lacks a state.
    const bool up = desktop->WaitUntil([&] {
        if (!found)
            found = desktop->FindWindow("FormTrocelo");
        // With no window manager nothing maximizes the window: it stands where it was placed.
        const bool managed = windowManager != WindowManager::Bare;
        // The id is tested before it is dereferenced. Under Bare the maximized condition counts as
        // met, but keyboard focus is still required.
        return found && desktop->Viewable(*found) && (!managed || desktop->Maximized(*found))
               && desktop->HasKeyboardFocus(*found);
    }, 30s);
    // A fatal assertion leaves only this function, so callers wrap Start in
    // ASSERT_NO_FATAL_FAILURE to stop too.
    ASSERT_TRUE(up) << "no maximized, active story window within 30 s under " << NameOf(windowManager) << "; program "
                    << (program->Running() ? "still running" : "ended") << "; the window "
                    << (!found ? "never made"
                               : std::string(desktop->Viewable(*found) ? "viewable" : "not viewable")
                                     + (desktop->Maximized(*found) ? ", maximized" : ", not maximized")
                                     + (desktop->HasKeyboardFocus(*found) ? ", active" : ", not active"));
    window = *found;
    // Drawn: the first button shows its caption, and nothing changes any more.
    const bool drawn = desktop->WaitUntil([&] { return !Picture::InkBox(desktop->Grab(OnScreen("Button1"))).isEmpty(); }, 10s);
    ASSERT_TRUE(drawn) << "the story window was not drawn";
    // Called for the waiting alone; the picture is dropped.
    GrabSettled();
}

QRect StoryDesktop::OnScreen(const QString& control)
{
    return layout->Rect(control).translated(Client().topLeft());
}

QImage StoryDesktop::GrabSettled(const QRect& rect)
{
    // The program has handled what was sent to it before (and drawn what that changed, which Qt
    // does before it reads further events) once it answers a ping; then the screen must hold.
    if (window != 0 && program && program->Running()) {
        // ASSERT macros need a void function, so a missing answer is recorded and the grab goes
        // on.
        EXPECT_TRUE(desktop->Ping(window)) << "the program does not answer";
    }
    QImage last = desktop->Grab(rect);
    QImage now;
    // Each poll compares with the grab just before it, not with the first. If the picture keeps
    // changing for 5 s, the latest grab is returned and no failure is recorded here.
    desktop->WaitUntil([&] {
        now = desktop->Grab(rect);
        const bool same = now == last;
        last = now;
        return same;
    }, 5s);
    return last;
}

void StoryDesktop::ExpectMessage(const QString& text)
{
    const QImage expected = Picture::RenderText(text, layout->FontOf("Label2"));
    double likeness = 0;
    QImage shown;
    const bool seen = desktop->WaitUntil([&] {
        shown = desktop->Grab(MessageArea());
        likeness = Picture::InkLikeness(shown, expected);
        return likeness >= 0.9;
    }, 10s);
    // The wait ends on the first good match, which may come in the middle of drawing, so the
    // settled picture has to pass as well.
    shown = GrabSettled(MessageArea());
    likeness = Picture::InkLikeness(shown, expected);
    // The pictures are saved before the assertions, since a failed ASSERT returns at once.
    if (!seen || likeness < 0.9) {
        desktop->Save(desktop->Grab(), "failed-message");
        desktop->Save(expected, "failed-message-expected");
        // What the window itself holds, where a compositing window manager shows the screen.
        desktop->Save(desktop->GrabWindow(window), "failed-message-window");
    }
    ASSERT_TRUE(seen) << "the message line did not show \"" << text.toStdString() << "\" (likeness " << likeness << ")";
    EXPECT_GE(likeness, 0.9) << text.toStdString();
    // The line starts where the message label stands, just inside its panel.
    const QRect ink = Picture::InkBox(shown).translated(MessageArea().topLeft());
    const int labelLeft = OnScreen("Label2").left();
    // The tolerance grows with the layout: 3 pixels at a ratio of 1/1, 6 at 2/1.
    EXPECT_NEAR(ink.left(), labelLeft, layout->Scaled(3)) << text.toStdString();
    EXPECT_TRUE(MessageArea().contains(ink)) << text.toStdString();
}

void StoryDesktop::ExpectNoReaction(const std::function<void()>& action, const char* what)
{
    const QImage before = GrabSettled();
    action();
    // An unchanged screen right after the action would prove little, as the program may not have
    // handled it yet. The visible effect of a later key shows that it has got past the action.
    desktop->Key("Tab");
    // Without this wait the second one could succeed at once, on a screen that Tab had not changed
    // yet.
    const bool moved = desktop->WaitUntil([&] { return desktop->Grab() != before; }, 10s);
    ASSERT_TRUE(moved) << "Tab did not move the focus (after " << what << ")";
    desktop->Key("Shift+Tab");
    const bool back = desktop->WaitUntil([&] { return desktop->Grab() == before; }, 10s);
    if (!back)
        desktop->Save(desktop->Grab(), std::string("failed-no-reaction"));
    ASSERT_TRUE(back) << what << " changed the screen";
}

void StoryDesktop::Press(const QString& button, const QString& line)
{
    const QImage before = desktop->Grab(MessageArea());
    desktop->Click(CenterOf(button));
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(line));
    // If the line already showed this text, ExpectMessage would pass without any effect of the
    // click. For the same reason, pressing a button whose line is already showing counts as a
    // failure.
    if (before == desktop->Grab(MessageArea()))
        ADD_FAILURE() << "clicking " << button.toStdString() << " left the message line as it was";
}

QString StoryDesktop::FocusedButton()
{
    // One grab serves all the buttons, so they are judged at the same moment.
    const QImage screen = GrabSettled();
    QString focused;
    for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5", "BitBtn1"}) {
        const QRect r = OnScreen(name);
        if (Picture::FocusRing(screen.copy(r)) > 0.3) {
            EXPECT_TRUE(focused.isEmpty()) << "two buttons show the focus: " << focused.toStdString() << " and " << name;
            focused = name;
        }
    }
    return focused;
}

int StoryDesktop::WaitForExit(std::chrono::milliseconds bound)
{
    const auto status = program->Wait(bound);
    if (!status)
        return -1;
    // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139, so
    // a crash cannot pass for exit code 0.
    if (WIFSIGNALED(*status))
        return 128 + WTERMSIG(*status);
    return WEXITSTATUS(*status);
}

StoryDesktop::Flight StoryDesktop::FleeUntilTheJump(const QString& button,
                                                    const std::function<void(const QImage&, bool)>& step)
{
    const QRect client = Client();
    const QRect outer = desktop->FrameRect(window);
    const QRect start = OnScreen(button);
    // Taken before the first motion, this picture is the reference for the whole flight.
    const QImage look = GrabSettled(start);
    QPoint at = start.topLeft();
    QPoint laidOut = layout->Rect(button).topLeft();
    bool jumped = false;
    // The bound of 40 motions is enough for a start at y = 394 or less: 39 steps of 10 bring it to
    // 4, and the last one jumps.
    for (int motion = 1; motion <= 40 && !jumped; ++motion) {
        SCOPED_TRACE("motion " + std::to_string(motion));
        QPoint next = laidOut;
        // From y = 35 the steps give 25, 15, 5 and -5; the next motion finds -5, not above 4, and
        // jumps. With an outer height of 768 and a ratio of 1/1 that leads to 768 - 45 - 10 = 713.
        next.ry() = laidOut.y() > 4 ? laidOut.y() - 10 : outer.height() - layout->Scaled(45) - 10;
        next.rx() = laidOut.x() > 2 ? laidOut.x() - 10 : outer.width() - layout->Scaled(97) - 10;
        // Only the top edge counts as the jump. A wrap at the left edge alone would fail the check
        // for a shift of (-10, -10) below.
        jumped = laidOut.y() <= 4;
        const QPoint expected = next + client.topLeft();

        desktop->MoveTo(QRect(at, start.size()).center() + QPoint(motion % 2, 0));
        // After the jump the button may reach below the client area: what shows of it is its top.
        const QRect shown = QRect(expected, start.size()).intersected(client);
        // Cuts the same part out of the reference: if only the top 30 of 45 rows lie inside the
        // client area, just those 30 are compared.
        const QImage visible = look.copy(QRect(shown.topLeft() - expected, shown.size()));
        const bool moved = desktop->WaitUntil([&] {
            return Picture::FindShift(desktop->Grab(), visible, shown.topLeft(), 0).has_value();
        }, 10s);
        if (!moved)
            desktop->Save(desktop->Grab(), "failed-flight");
        EXPECT_TRUE(moved) << button.toStdString() << " is not at " << expected.x() << "," << expected.y();
        // Neither position has been advanced yet, so the caller gets the last confirmed place.
        if (!moved)
            return {laidOut, at};
        // One motion, one step: once the screen has settled, the best place for him near his
        // old one is exactly 10 pixels up and to the left.
        const QImage screen = GrabSettled();
        EXPECT_TRUE(Picture::FindShift(screen, visible, shown.topLeft(), 0));
        if (!jumped) {
            EXPECT_EQ(Picture::FindShift(screen, look, at, 25), QPoint(-10, -10));
        }
        if (step)
            step(screen, jumped);
        at = expected;
        laidOut = next;
    }
    EXPECT_TRUE(jumped) << button.toStdString() << " never reached the top edge";
    return {laidOut, at};
}
