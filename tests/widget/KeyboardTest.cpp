// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StoryWindow.h"

#include "forms/StoryRules.h"
#include "CaseName.h"
#include "ActiveWindow.h"

#include <QScrollBar>
#include <QTimer>

namespace {

// Drives the form by keyboard and checks where the focus lands, what the message line shows and
// whether the window stays open. The focus is followed by control name, taken from Qt's focused
// widget, and the fixture's helper gathers these names over a run of key presses. One table of
// cases starts single keys from the same focused, half-scrolled window to show that nothing else
// moves. The last tests close the window, first at several stages of the story and then with the
// message loop running in a child process, whose exit status tells whether the loop ended.
QString FocusName()
{
    // The focused widget need not be a TControl itself, so the search climbs through its parents
    // to the nearest one. With no focused widget, or no such parent, the result is "(none)".
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(w))
            return c->Name();
    return "(none)";
}

class KeyboardTest : public StoryWindowTest {
protected:
    // Enables the four later buttons directly instead of playing the story, so the message line
    // stays as it was. Button1 is enabled from the start.
    void EnableAll()
    {
        for (TButton* b : {form->Button2, form->Button3, form->Button4, form->Button5})
            b->SetEnabled(true);
    }
    // The names the focus visits, pressing `key` `count` times.
    QStringList Visit(Qt::Key key, int count, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Each press starts from where the one before left the focus, so the list is a path, and a
        // name that comes back shows the wrap.
        QStringList seen;
        for (int i = 0; i < count; ++i) {
            Key(nullptr, key, mods);
            seen << FocusName();
        }
        return seen;
    }
};

TEST_F(KeyboardTest, AtStartTheFocusIsOnJoaoAndSpaceOrEnterPressesHim)
{
    EXPECT_EQ(FocusName(), "Button1");
    Key(nullptr, Qt::Key_Space);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::JoaoLine));
    EXPECT_TRUE(form->Button2->Enabled());

    // Cleared before each further key, or the line left by the previous press would let the check
    // pass without a new one.
    form->Label2->SetCaption("");
    Key(nullptr, Qt::Key_Return);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::JoaoLine));
    form->Label2->SetCaption("");
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // pressed.
    Key(nullptr, Qt::Key_Enter);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::JoaoLine));
}

TEST_F(KeyboardTest, TabVisitsTheEnabledButtonsInTabOrderAndShiftTabGoesBack)
{
    // Only two controls take Tab at the start, so the third press is back on the first one
    // visited. The panels are not Tab stops, though the arrow keys reach them.
    EXPECT_EQ(Visit(Qt::Key_Tab, 3).join(' '), "BitBtn1 Button1 BitBtn1");
    EnableAll();
    // The three presses above ended on BitBtn1; the longer walk has to start from Button1.
    form->Button1->SetFocus();
    EXPECT_EQ(Visit(Qt::Key_Tab, 6).join(' '), "Button2 Button3 Button4 BitBtn1 Button5 Button1");
    EXPECT_EQ(Visit(Qt::Key_Backtab, 6).join(' '), "Button5 BitBtn1 Button4 Button3 Button2 Button1");
    // Going back can arrive as Key_Backtab or as Tab with Shift held, and both must give the same
    // order.
    EXPECT_EQ(Visit(Qt::Key_Tab, 2, Qt::ShiftModifier).join(' '), "Button5 BitBtn1");
}

// One key from the start, with João focused and the window scrolled into the middle of both
// scroll bars: where the focus goes, and that nothing else happens (no scrolling, no close, no
// line in the message line).
struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // The name of the control expected to hold the focus afterwards; "Button1" means the key left
    // it where it was.
    const char* reached;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

// KeyboardTest already brings in GoogleTest's Test class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class KeyFromJoao : public KeyboardTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFromJoao, MovesTheFocusOrNothing)
{
    const KeyCase& c = GetParam();
    // A button past both edges of the client area brings both scroll bars.
    form->Button4->SetBounds(form->ClientWidth() + 100, form->ClientHeight() + 100, 97, 45);
    // Lets the form handle the new bounds before the scroll bars are looked at.
    QApplication::processEvents();
    QScrollBar* h = form->horizontalScrollBar();
    QScrollBar* v = form->verticalScrollBar();
    ASSERT_TRUE(h->isVisible() && v->isVisible());
    // Halfway along, a scroll in either direction would show. At 0, Home or PageUp could not move
    // the bar and the check would prove nothing.
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    const int hBefore = h->value();
    const int vBefore = v->value();
    // A range of 0 or 1 halves to 0, which would put the bar at its end, so the test stops here in
    // that case.
    ASSERT_GT(hBefore, 0);
    ASSERT_GT(vBefore, 0);
    form->Button1->SetFocus();
    ASSERT_EQ(FocusName(), "Button1");

    Key(nullptr, c.key, c.mods);
    EXPECT_EQ(FocusName(), c.reached);
    EXPECT_EQ(h->value(), hBefore) << "scrolled sideways";
    EXPECT_EQ(v->value(), vBefore) << "scrolled up or down";
    EXPECT_TRUE(form->isVisible()) << "closed";
    // An empty line shows that the key did not press João either.
    EXPECT_EQ(form->Label2->Caption(), "");
}

// Right and Down go forward, Left and Up go back, and Ctrl or Shift changes nothing about that,
// while Alt stops it. The other buttons are still disabled, so one step from Button1 lands on a
// panel either way. The descriptions also become the test names, so they must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFromJoao,
    testing::Values(
        KeyCase{"Right reaches Panel1", Qt::Key_Right, Qt::NoModifier, "Panel1"},
        KeyCase{"Down reaches Panel1", Qt::Key_Down, Qt::NoModifier, "Panel1"},
        KeyCase{"Left reaches Panel2", Qt::Key_Left, Qt::NoModifier, "Panel2"},
        KeyCase{"Up reaches Panel2", Qt::Key_Up, Qt::NoModifier, "Panel2"},
        KeyCase{"Ctrl+Right as Right", Qt::Key_Right, Qt::ControlModifier, "Panel1"},
        KeyCase{"Ctrl+Down as Down", Qt::Key_Down, Qt::ControlModifier, "Panel1"},
        KeyCase{"Ctrl+Left as Left", Qt::Key_Left, Qt::ControlModifier, "Panel2"},
        KeyCase{"Ctrl+Up as Up", Qt::Key_Up, Qt::ControlModifier, "Panel2"},
        KeyCase{"Shift+Right as Right", Qt::Key_Right, Qt::ShiftModifier, "Panel1"},
        KeyCase{"Shift+Down as Down", Qt::Key_Down, Qt::ShiftModifier, "Panel1"},
        KeyCase{"Shift+Left as Left", Qt::Key_Left, Qt::ShiftModifier, "Panel2"},
        KeyCase{"Shift+Up as Up", Qt::Key_Up, Qt::ShiftModifier, "Panel2"},
        KeyCase{"Ctrl+Shift+Down as Down", Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, "Panel1"},
        KeyCase{"Alt+Down does nothing", Qt::Key_Down, Qt::AltModifier, "Button1"},
        KeyCase{"PageDown does nothing", Qt::Key_PageDown, Qt::NoModifier, "Button1"},
        KeyCase{"PageUp does nothing", Qt::Key_PageUp, Qt::NoModifier, "Button1"},
        KeyCase{"Home does nothing", Qt::Key_Home, Qt::NoModifier, "Button1"},
        KeyCase{"End does nothing", Qt::Key_End, Qt::NoModifier, "Button1"},
        KeyCase{"Ctrl+PageDown does nothing", Qt::Key_PageDown, Qt::ControlModifier, "Button1"},
        KeyCase{"Ctrl+End does nothing", Qt::Key_End, Qt::ControlModifier, "Button1"},
        // The accelerator is typed alone or with Alt, never with Ctrl or the logo key.
        KeyCase{"Ctrl+F does not close", Qt::Key_F, Qt::ControlModifier, "Button1"},
        KeyCase{"Ctrl+Shift+F does not close", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "Button1"},
        KeyCase{"Meta+F does not close", Qt::Key_F, Qt::MetaModifier, "Button1"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return CaseName(info.param.what); });

TEST_F(KeyboardTest, ArrowKeysWalkEveryEnabledControlAndWrap)
{
    // Four controls are enabled at the start, so the fourth press comes back to Button1. With the
    // other four buttons enabled the ring has eight stops, and the backward walk is the same ring
    // reversed.
    EXPECT_EQ(Visit(Qt::Key_Right, 4).join(' '), "Panel1 BitBtn1 Panel2 Button1");
    EXPECT_EQ(Visit(Qt::Key_Left, 4).join(' '), "Panel2 BitBtn1 Panel1 Button1");
    EnableAll();
    EXPECT_EQ(Visit(Qt::Key_Down, 8).join(' '),
              "Button2 Button3 Panel1 Button4 BitBtn1 Button5 Panel2 Button1");
    EXPECT_EQ(Visit(Qt::Key_Up, 8, Qt::ControlModifier).join(' '),
              "Panel2 Button5 BitBtn1 Button4 Panel1 Button3 Button2 Button1");
}

TEST_F(KeyboardTest, EnterAndSpaceDoNothingOnAPanel)
{
    // From Button1 this lands on Panel1, as the disabled buttons between them are passed over.
    Key(nullptr, Qt::Key_Right);
    ASSERT_EQ(FocusName(), "Panel1");
    Key(nullptr, Qt::Key_Return);
    Key(nullptr, Qt::Key_Space);
    EXPECT_EQ(FocusName(), "Panel1");
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(KeyboardTest, ADisabledButtonCannotTakeTheFocus)
{
    form->Button2->SetFocus();
    EXPECT_NE(FocusName(), "Button2");
    EXPECT_FALSE(form->Button2->CanFocus());
    // Had Button2 taken the focus, this Space would press it and its rule would enable Button5.
    Key(nullptr, Qt::Key_Space);
    EXPECT_FALSE(form->Button5->Enabled());
}

// F, f or Alt+F closes the window from wherever the focus is, at any stage of the story.
TEST_F(KeyboardTest, TheAcceleratorClosesTheWindowAtEveryStage)
{
    // Hides the KeyCase above inside this test; it needs no expected control, only a text for the
    // trace.
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    const KeyCase keys[] = {{Qt::Key_F, Qt::NoModifier, "F"},
                            {Qt::Key_F, Qt::ShiftModifier, "Shift+F"},
                            {Qt::Key_F, Qt::AltModifier, "Alt+F"}};
    // Stage 0 is the untouched story and stage 4 has the last button enabled. Five stages, three
    // keys and three places for the focus make 45 rounds.
    for (int stage = 0; stage <= 4; ++stage) {
        for (const KeyCase& k : keys) {
            for (const char* focus : {"Button1", "Panel2", "BitBtn1"}) {
                SCOPED_TRACE(std::string("stage ") + char('0' + stage) + ", " + k.text + " on " + focus);
                // The round before ended with the window closed, so the fixture is set up again by
                // hand to start from an open one.
                SetUp();
                // The steps add up and follow the story's order: Button1 enables Button2, that one
                // Button5, and that one Button3, which needs only the pointer over it.
                if (stage >= 1) ClickOn(form->Button1);
                if (stage >= 2) ClickOn(form->Button2);
                if (stage >= 3) ClickOn(form->Button5);
                if (stage >= 4) MoveOver(form->Button3);
                // Panel2 is reached by the arrow key. It comes just before Button1 in the ring, so
                // one Left is enough whichever other buttons are enabled.
                if (std::string(focus) == "Panel2") {
                    form->Button1->SetFocus();
                    Key(nullptr, Qt::Key_Left);
                } else if (std::string(focus) == "BitBtn1") {
                    form->BitBtn1->SetFocus();
                } else {
                    form->Button1->SetFocus();
                }
                // Makes sure the key is tried from the intended control; otherwise a round could
                // pass while testing another one.
                ASSERT_EQ(FocusName(), focus);
                Key(nullptr, k.key, k.mods);
                EXPECT_FALSE(form->isVisible());
            }
        }
    }
    // Lower case too, and other letters do nothing.
    SetUp();
    // The letters a to j without f, sent in one go; the window must still be open before the f on
    // its own closes it.
    QTest::keyClicks(form->Button1->Widget(), "abcdeghij");
    EXPECT_TRUE(form->isVisible());
    QTest::keyClicks(form->Button1->Widget(), "f");
    EXPECT_FALSE(form->isVisible());
}

// Closing the main window ends the message loop, whatever the way of closing it. Each case runs
// in a fresh process of this test program, since the loop ends only once per application.
class MainWindowClose : public testing::TestWithParam<const char*> {};

TEST_P(MainWindowClose, EndsTheMessageLoop)
{
    // In this style the child process runs the test program afresh instead of carrying on from a
    // bare fork. It has to be set before EXPECT_EXIT, which reads it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string how = GetParam();
    EXPECT_EXIT(
        {
            Application->CreateForm(FormTrocelo);
            QTimer::singleShot(0, [how] {
                // The zero timer fires only once Run is handling events, so the window closes from
                // inside the loop. The form is made active first because the F cases send their
                // key to the application's focused widget, which is null without an active window.
                MakeActive(FormTrocelo);
                if (how == "BitBtn1")
                    QTest::mouseClick(FormTrocelo->BitBtn1->Widget(), Qt::LeftButton);
                else if (how == "F")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
                else if (how == "Alt+F")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
                else
                    FormTrocelo->close();  // the close box, the system menu, Alt+F4
            });
            Application->Run();
            std::exit(Application->Terminated() && !FormTrocelo->isVisible() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// The body compares these strings to choose the way of closing, and one it does not know, such as
// "close request", falls through to close(). A misspelt entry would therefore quietly test that
// way instead.
INSTANTIATE_TEST_SUITE_P(Ways, MainWindowClose, testing::Values("BitBtn1", "F", "Alt+F", "close request"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest does not allow signs or spaces in a test name, so only
                             // letters and digits are kept: "Alt+F" becomes AltF and "close
                             // request" becomes closerequest. The cast is needed because isalnum
                             // is undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
