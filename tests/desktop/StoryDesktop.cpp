#include "StoryDesktop.h"

#include <sys/wait.h>

void StoryDesktop::Start(int dpi)
{
    desktop = std::make_unique<Desktop>(Desktop::Options{dpi});
    layout.emplace(dpi);
    program = desktop->Launch(TROCELO_PATH);
    std::optional<XWindowId> found;
    const bool up = desktop->WaitUntil([&] {
        if (!found)
            found = desktop->FindWindow("FormTrocelo");
        return found && desktop->Viewable(*found) && desktop->Maximized(*found) && desktop->HasKeyboardFocus(*found);
    }, 30s);
    ASSERT_TRUE(up) << "no maximized, active story window within 30 s; program "
                    << (program->Running() ? "still running" : "ended");
    window = *found;
    // Drawn: the first button shows its caption, and nothing changes any more.
    const bool drawn = desktop->WaitUntil([&] { return !Picture::InkBox(desktop->Grab(OnScreen("Button1"))).isEmpty(); }, 10s);
    ASSERT_TRUE(drawn) << "the story window was not drawn";
    GrabSettled();
}

QRect StoryDesktop::OnScreen(const QString& control)
{
    return layout->Rect(control).translated(Client().topLeft());
}

QImage StoryDesktop::GrabSettled(const QRect& rect)
{
    QImage last = desktop->Grab(rect);
    QImage now;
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
    shown = GrabSettled(MessageArea());
    likeness = Picture::InkLikeness(shown, expected);
    if (!seen || likeness < 0.9) {
        desktop->Save(desktop->Grab(), "failed-message");
        desktop->Save(expected, "failed-message-expected");
    }
    ASSERT_TRUE(seen) << "the message line did not show \"" << text.toStdString() << "\" (likeness " << likeness << ")";
    EXPECT_GE(likeness, 0.9) << text.toStdString();
    // The line starts where the message label stands, just inside its panel.
    const QRect ink = Picture::InkBox(shown).translated(MessageArea().topLeft());
    const int labelLeft = OnScreen("Label2").left();
    EXPECT_NEAR(ink.left(), labelLeft, layout->Scaled(3)) << text.toStdString();
    EXPECT_TRUE(MessageArea().contains(ink)) << text.toStdString();
}

void StoryDesktop::ExpectNoReaction(const std::function<void()>& action, const char* what)
{
    const QImage before = GrabSettled();
    action();
    desktop->Key("Tab");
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
    if (before == desktop->Grab(MessageArea()))
        ADD_FAILURE() << "clicking " << button.toStdString() << " left the message line as it was";
}

QString StoryDesktop::FocusedButton()
{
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
    if (WIFSIGNALED(*status))
        return 128 + WTERMSIG(*status);
    return WEXITSTATUS(*status);
}
