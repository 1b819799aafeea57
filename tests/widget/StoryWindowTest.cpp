// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StoryWindow.h"

#include "forms/StoryRules.h"

#include <QFontInfo>
#include <QScrollBar>

namespace {

struct ControlCase {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* caption;
    bool enabled;
    int tabOrder;  // -1 for labels, which take no focus
};

// The laid-out controls, in creation order. Label widths are those the text gives on this machine
// (auto-size), so only their position is compared; the captions and fonts are.
const ControlCase kControls[] = {
    {"Panel2", "FormTrocelo", 118, 32, 556, 233, nullptr, true, 0},
    {"Label1", "Panel2", 20, 22, -1, 29, "Numa manhã de domingo, o Mestre do Himalaia", true, -1},
    {"Label3", "Panel2", 17, 54, -1, 29, "proferia Seu sermão a uma multidão de ouvintes.", true, -1},
    {"Label4", "Panel2", 36, 110, -1, 29, "João, José, Diniz, Nicolau e Jacinto assistiam", true, -1},
    {"Label5", "Panel2", 41, 142, -1, 29, "atentamente ao sermão quando, de repente,", true, -1},
    {"Label6", "Panel2", 83, 174, -1, 29, "o Mestre dirigiu-lhes o olhar e disse:", true, -1},
    {"Button1", "FormTrocelo", 118, 292, 97, 45, "João", true, 1},
    {"Button2", "FormTrocelo", 233, 292, 97, 45, "José", false, 2},
    {"Button3", "FormTrocelo", 462, 292, 97, 45, "Nicolau", false, 3},
    {"Panel1", "FormTrocelo", 122, 369, 548, 48, nullptr, true, 4},
    {"Label2", "Panel1", 11, 12, -1, 29, "", true, -1},
    {"Button4", "FormTrocelo", 577, 292, 97, 45, "Jacinto", false, 5},
    {"BitBtn1", "FormTrocelo", 350, 473, 91, 25, "&Fechar", true, 6},
    {"Button5", "FormTrocelo", 348, 292, 97, 45, "Diniz", false, 7},
};

std::vector<TControl*> AllControls(const TWinControl& parent)
{
    std::vector<TControl*> all;
    parent.ForEachControl([&all](TControl* c) { all.push_back(c); });
    return all;
}

TEST_F(StoryWindowTest, TheLayoutBuildsEveryControlWhereItIsLaidOut)
{
    const auto all = AllControls(*form);
    ASSERT_EQ(all.size(), std::size(kControls));
    // Owned by the window in creation order.
    ASSERT_EQ(form->ComponentCount(), static_cast<int>(std::size(kControls)));
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const ControlCase& c = kControls[i];
        SCOPED_TRACE(c.name);
        TControl* control = dynamic_cast<TControl*>(form->Components(static_cast<int>(i)));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name(), c.name);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), c.parent);
        EXPECT_EQ(control->Left(), c.left);
        EXPECT_EQ(control->Top(), c.top);
        if (c.width >= 0) {
            EXPECT_EQ(control->Width(), c.width);
        }
        EXPECT_EQ(control->Height(), c.height);
        if (c.caption) {
            EXPECT_EQ(control->Caption(), QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(control->Enabled(), c.enabled);
        if (c.tabOrder >= 0) {
            EXPECT_EQ(control->TabOrder(), c.tabOrder);
        }
        EXPECT_EQ(control->Windowed(), c.tabOrder >= 0);
    }
}

TEST_F(StoryWindowTest, FieldsAreBoundToTheirControls)
{
    const std::pair<TControl*, const char*> fields[] = {
        {form->Panel2, "Panel2"},   {form->Label1, "Label1"},   {form->Button1, "Button1"},
        {form->Button2, "Button2"}, {form->Button3, "Button3"}, {form->Panel1, "Panel1"},
        {form->Label2, "Label2"},   {form->Label3, "Label3"},   {form->Label4, "Label4"},
        {form->Label5, "Label5"},   {form->Label6, "Label6"},   {form->Button4, "Button4"},
        {form->BitBtn1, "BitBtn1"}, {form->Button5, "Button5"},
    };
    for (const auto& [control, name] : fields) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->Name(), name);
    }
    // The class publishes its fields and handlers in declaration order.
    QStringList published;
    for (const auto& f : TFormTrocelo::ClassInfo().Fields())
        published << f.name;
    EXPECT_EQ(published.join(' '), "Panel2 Label1 Button1 Button2 Button3 Panel1 Label2 Label3 Label4 Label5 "
                                   "Label6 Button4 BitBtn1 Button5");
    QStringList methods;
    for (const auto& m : TFormTrocelo::ClassInfo().Methods())
        methods << m.name;
    EXPECT_EQ(methods.join(' '), "Button1Click Button2Click Button3MouseMove Button4MouseMove Button5Click");
}

TEST_F(StoryWindowTest, FontsAfterSubstitution)
{
    struct FontCase {
        TControl* control;
        QColor color;
        int pixels;
        const char* family;
        bool bold;
    };
    const QColor navy(0, 0, 128), purple(128, 0, 128);
    const FontCase cases[] = {
        {form->Label1, navy, 24, "Cantarell", false}, {form->Label6, navy, 24, "Cantarell", false},
        {form->Label2, navy, 24, "Cantarell", false}, {form->Button1, purple, 24, "Quicksand", true},
        {form->Button2, navy, 24, "Quicksand", true}, {form->Button5, navy, 24, "Quicksand", true},
        {form->BitBtn1, navy, 16, "Cantarell", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name().toStdString());
        const QWidget* w = c.control->Widget();
        const QFontInfo info(w->font());
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.pixelSize(), c.pixels);
        EXPECT_EQ(info.bold(), c.bold);
        const auto role = dynamic_cast<TButton*>(c.control) ? QPalette::ButtonText : QPalette::WindowText;
        EXPECT_EQ(w->palette().color(QPalette::Active, role), c.color);
    }
    // The laid-out text height holds with the stand-in face, so nothing was scaled.
    EXPECT_EQ(TextHeight(form->Font()), 29);
    EXPECT_EQ(form->LayoutTextHeight(), 29);
}

TEST_F(StoryWindowTest, TheWindowIsMaximizedAndTitledWithItsRestoreBoundsKept)
{
    EXPECT_EQ(form->Caption(), "FormTrocelo");
    EXPECT_EQ(form->windowTitle(), "FormTrocelo");
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->RestoreBounds(), QRect(-1, 207, 799, 534));
    // Qt keeps the normal geometry as the client rectangle: add the frame to compare.
    const QMargins m = form->windowHandle()->frameMargins();
    const QRect normal = form->normalGeometry().marginsAdded(m);
    EXPECT_EQ(normal, QRect(-1, 207, 799, 534));
    // The controls keep their laid-out places on the large window.
    EXPECT_EQ(form->Button1->Left(), 118);
    EXPECT_EQ(form->BitBtn1->Top(), 473);
}

// The window manager restores the window to the geometry it was handed (tested on real desktops;
// Qt's offscreen platform restores to a size of its own). Whatever it gives, the window's outer
// bounds are what the platform reports, frame included, not the laid-out ones.
TEST_F(StoryWindowTest, RestoredTheWindowReportsTheOuterBoundsThePlatformGaveIt)
{
    form->SetWindowState(TWindowState::wsNormal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMaximized(); }));
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
    const auto bounds = [&] { return QRect(form->Left(), form->Top(), form->Width(), form->Height()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return bounds() == form->windowHandle()->frameGeometry(); }));
    EXPECT_EQ(bounds(), form->windowHandle()->frameGeometry());
    EXPECT_NE(bounds(), QRect(-1, 207, 799, 534));
    EXPECT_EQ(form->Width() - form->ClientWidth(), 4);
}

// However the program hides the window, it places it again when it shows it: where the window
// system had moved it meanwhile is forgotten.
struct HideWay {
    const char* name;
    void (*hide)(TForm& form);
};

class ShownAgain : public StoryWindowTest, public testing::WithParamInterface<HideWay> {};

TEST_P(ShownAgain, TheWindowIsPlacedAgain)
{
    // Qt's offscreen platform keeps a window's frame inside the screen: bounds of the program's
    // own that lie on it, rather than the laid-out ones that start a pixel left of it.
    const QRect placed(40, 60, 640, 480);
    form->SetWindowState(TWindowState::wsNormal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isMaximized(); }));
    form->SetBounds(placed.x(), placed.y(), placed.width(), placed.height());
    const auto bounds = [&] { return QRect(form->Left(), form->Top(), form->Width(), form->Height()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return bounds() == placed; }));
    GetParam().hide(*form);
    ASSERT_FALSE(form->isVisible());
    // Moved and resized by the window system, not by the program.
    form->setGeometry(300, 100, 500, 400);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bounds() == placed; }))
        << bounds().x() << "," << bounds().y() << " " << bounds().width() << "x" << bounds().height();
    EXPECT_EQ(form->windowHandle()->frameGeometry(), placed);
}

INSTANTIATE_TEST_SUITE_P(Ways, ShownAgain,
                         testing::Values(HideWay{"Hide", [](TForm& f) { f.Hide(); }},
                                         HideWay{"Close", [](TForm& f) { f.Close(); }},
                                         HideWay{"VisibleFalse", [](TForm& f) { f.SetVisible(false); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryWindowTest, TheWindowAndItsPanelsAndLabelsShowTheButtonFace)
{
    const QColor face(192, 192, 192);
    EXPECT_EQ(form->Color(), face);
    const QImage grab = form->grab().toImage();
    // A spot of the client area, the inside of a panel, and a label's blank end.
    EXPECT_EQ(QColor(grab.pixel(form->viewport()->mapTo(form.get(), QPoint(5, 5)))), face);
    EXPECT_EQ(QColor(grab.pixel(form->viewport()->mapTo(form.get(), QPoint(130, 40)))), face);
    // The panel's raised bevel: white above and left, grey below and right.
    const QPoint panel = form->viewport()->mapTo(form.get(), QPoint(118, 32));
    EXPECT_EQ(QColor(grab.pixel(panel + QPoint(100, 0))), QColor(255, 255, 255));
    EXPECT_EQ(QColor(grab.pixel(panel + QPoint(0, 100))), QColor(255, 255, 255));
    EXPECT_EQ(QColor(grab.pixel(panel + QPoint(100, 232))), QColor(128, 128, 128));
    EXPECT_EQ(QColor(grab.pixel(panel + QPoint(555, 100))), QColor(128, 128, 128));
}

TEST_F(StoryWindowTest, TheStoryLinesFitTheirPanelUnclipped)
{
    for (TLabel* l : {form->Label1, form->Label3, form->Label4, form->Label5, form->Label6}) {
        SCOPED_TRACE(l->Name().toStdString());
        EXPECT_EQ(l->Width(), QFontMetrics(l->font()).horizontalAdvance(l->Caption()));
        EXPECT_LE(l->Left() + l->Width(), form->Panel2->Width() - 1);
    }
}

// An empty label keeps the width of one blank, so the message line can be seen and pointed at.
TEST_F(StoryWindowTest, TheEmptyMessageLineIsOneBlankWide)
{
    const int blank = QFontMetrics(form->Label2->font()).horizontalAdvance(QChar(' '));
    ASSERT_GT(blank, 0);
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Label2->Width(), blank);
    ClickOn(form->Button1);
    EXPECT_GT(form->Label2->Width(), blank);
    form->Label2->SetCaption("");
    EXPECT_EQ(form->Label2->Width(), blank);
    EXPECT_EQ(form->Label2->Left(), 11);
}

// The usual sizeable frame with a caption bar, its system menu and all three boxes. Without the
// customize hint the window system gives every box; with it, only those named.
TEST_F(StoryWindowTest, TheFrameHasTheSystemMenuAndTheMinimizeMaximizeAndCloseBoxes)
{
    EXPECT_EQ(form->BorderIcons(), TBorderIcon::biSystemMenu | TBorderIcon::biMinimize | TBorderIcon::biMaximize);
    const Qt::WindowFlags flags = form->windowHandle()->flags();
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    const auto shows = [flags](Qt::WindowType hint) { return !(flags & Qt::CustomizeWindowHint) || (flags & hint); };
    EXPECT_TRUE(shows(Qt::WindowTitleHint));
    EXPECT_TRUE(shows(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(shows(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(shows(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(shows(Qt::WindowCloseButtonHint));
}

TEST_F(StoryWindowTest, ShowsTheProgramsIconStoredAsMainIcon)
{
    const QImage stored(":/MAINICON");
    ASSERT_FALSE(stored.isNull());
    const QImage shown = form->windowHandle()->icon().pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), stored.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(StoryWindowTest, ClicksWalkTheChainAndTheMessageLineFollows)
{
    EXPECT_EQ(form->Label2->Caption(), "");
    struct Step {
        TButton* button;
        const char* line;
        TButton* enables;
    };
    const Step steps[] = {
        {form->Button1, StoryRules::JoaoLine, form->Button2},
        {form->Button2, StoryRules::JoseLine, form->Button5},
        {form->Button5, StoryRules::DinizLine, form->Button3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_FALSE(s.enables->Enabled());
        ClickOn(s.button);
        EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(s.line));
        EXPECT_TRUE(s.enables->Enabled());
        // The message line takes the width of its text and keeps its place.
        EXPECT_EQ(form->Label2->Width(), QFontMetrics(form->Label2->font()).horizontalAdvance(s.line));
        EXPECT_EQ(form->Label2->Left(), 11);
        EXPECT_LE(form->Label2->Left() + form->Label2->Width(), form->Panel1->Width());
    }
    // João again: his line comes back, nothing is disabled.
    ClickOn(form->Button1);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::JoaoLine));
    for (TButton* b : {form->Button1, form->Button2, form->Button5, form->Button3})
        EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(form->Button4->Enabled());
}

// The layout makes Label2 the message line, whose new texts are told to assistive technology,
// and no other label: a story line is read where it stands, never announced.
TEST_F(StoryWindowTest, OnlyLabel2IsTheMessageLine)
{
    int labels = 0;
    form->ForEachControl([&](TControl* c) {
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            ++labels;
            EXPECT_EQ(label->MessageLine(), label == form->Label2) << label->Name().toStdString();
        }
    });
    EXPECT_EQ(labels, 6);
}

TEST_F(StoryWindowTest, ADisabledButtonReactsToNothing)
{
    for (TButton* b : {form->Button2, form->Button5, form->Button3, form->Button4}) {
        SCOPED_TRACE(b->Name().toStdString());
        const QPoint place(b->Left(), b->Top());
        ClickOn(b);
        MoveOver(b);
        MoveOver(b, QPoint(5, 5));
        b->Press();
        EXPECT_EQ(form->Label2->Caption(), "");
        EXPECT_EQ(QPoint(b->Left(), b->Top()), place);
        EXPECT_FALSE(b->Focused());
    }
    EXPECT_FALSE(form->Button2->Enabled());
    EXPECT_FALSE(form->Button4->Enabled());
}

TEST_F(StoryWindowTest, ClickingNicolauOrJacintoDoesNothingOfItsOwn)
{
    form->Button3->SetEnabled(true);
    form->Button4->SetEnabled(true);
    EXPECT_FALSE(form->Button3->OnClick);
    EXPECT_FALSE(form->Button4->OnClick);
    form->Button3->Press();
    form->Button4->Press();
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Button3->Left(), 462);
    EXPECT_EQ(form->Button4->Left(), 577);
}

TEST_F(StoryWindowTest, ThePointerMakesNicolauAndJacintoFlee)
{
    ClickOn(form->Button1);
    ClickOn(form->Button2);
    ClickOn(form->Button5);
    ASSERT_TRUE(form->Button3->Enabled());

    MoveOver(form->Button3);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::NicolauLine));
    EXPECT_EQ(form->Button3->Top(), 282);
    EXPECT_EQ(form->Button3->Left(), 452);
    EXPECT_TRUE(form->Button4->Enabled());

    MoveOver(form->Button3);
    EXPECT_EQ(form->Button3->Top(), 272);
    EXPECT_EQ(form->Button3->Left(), 442);

    MoveOver(form->Button4);
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::JacintoLine));
    EXPECT_EQ(form->Button4->Top(), 282);
    EXPECT_EQ(form->Button4->Left(), 567);
}

// Only the pointer's motion makes a button flee. A press where the pointer already rests is no
// motion; a press at a new place is, since the window system reports the move first.
TEST_F(StoryWindowTest, APressWhereThePointerRestsMakesNoButtonFlee)
{
    TButton* b = form->Button3;
    b->SetEnabled(true);
    QWidget* client = b->Widget()->parentWidget();
    const QPoint spot(40, 430);  // bare client area, left of and below everything
    ASSERT_EQ(client->childAt(spot), nullptr);
    QTest::mouseMove(client, spot);
    QApplication::processEvents();
    // The button comes under the resting pointer: no motion over it yet.
    b->SetBounds(spot.x() - 20, spot.y() - 20, 97, 45);
    QApplication::processEvents();
    ASSERT_EQ(client->childAt(spot), b->Widget());
    // Through the window, as the window system delivers a button.
    QWindow* window = form->windowHandle();
    const QPoint inWindow = client->mapTo(form.get(), spot);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    QApplication::processEvents();
    EXPECT_EQ(QPoint(b->Left(), b->Top()), spot - QPoint(20, 20)) << "Nicolau fled a press at the resting pointer";
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_FALSE(form->Button4->Enabled());

    QTest::mousePress(window, Qt::LeftButton, {}, inWindow + QPoint(5, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow + QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(QPoint(b->Left(), b->Top()), spot - QPoint(30, 30)) << "a press at a new place is a move";
    EXPECT_EQ(form->Label2->Caption(), QString::fromUtf8(StoryRules::NicolauLine));
}

TEST_F(StoryWindowTest, AJumpIsMeasuredFromTheOuterSizeOfTheWindow)
{
    TButton* b = form->Button3;
    b->SetEnabled(true);
    b->SetTop(4);
    b->SetLeft(2);
    MoveOver(b);
    EXPECT_EQ(b->Top(), form->Height() - 55);
    EXPECT_EQ(b->Left(), form->Width() - 107);
    // The outer size holds the frame, so the jump lands lower than the client area alone would say.
    EXPECT_GT(form->Height(), form->ClientHeight());
}

TEST_F(StoryWindowTest, AButtonBelowTheClientAreaBringsAVerticalScrollBarUntilItIsBack)
{
    TButton* b = form->Button3;
    b->SetEnabled(true);
    EXPECT_FALSE(form->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
    // Where a jump leaves it on a window with a caption bar: 25 px past the bottom edge.
    b->SetTop(form->ClientHeight() - b->Height() + 25);
    QApplication::processEvents();
    EXPECT_TRUE(form->verticalScrollBar()->isVisible());
    EXPECT_EQ(form->verticalScrollBar()->maximum(), 25);
    EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
    // Each flee step takes it 10 px back up; the bar stays until the button is inside again.
    // The pointer can only reach the part of the button inside the client area.
    const QPoint visiblePart(10, 5);
    MoveOver(b, visiblePart);
    EXPECT_TRUE(form->verticalScrollBar()->isVisible());
    EXPECT_EQ(form->verticalScrollBar()->maximum(), 15);
    MoveOver(b, visiblePart);
    EXPECT_EQ(form->verticalScrollBar()->maximum(), 5);
    MoveOver(b, visiblePart);
    EXPECT_EQ(b->Top() + b->Height(), form->ClientHeight() - 5);
    EXPECT_FALSE(form->verticalScrollBar()->isVisible());
}

TEST_F(StoryWindowTest, AButtonPastTheRightEdgeBringsAHorizontalScrollBar)
{
    TButton* b = form->Button4;
    b->SetLeft(form->ClientWidth() - b->Width() + 8);
    QApplication::processEvents();
    EXPECT_TRUE(form->horizontalScrollBar()->isVisible());
    EXPECT_EQ(form->horizontalScrollBar()->maximum(), 8);
    b->SetLeft(100);
    QApplication::processEvents();
    EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
}

// The scroll range spans the window's own visible controls: a hidden one counts for nothing, and
// one inside a panel only through the panel, which clips it.
TEST_F(StoryWindowTest, TheScrollRangeCountsOnlyTheWindowsOwnVisibleControls)
{
    QScrollBar* h = form->horizontalScrollBar();
    QScrollBar* v = form->verticalScrollBar();
    TButton* b = form->Button4;
    b->SetBounds(form->ClientWidth() + 50, form->ClientHeight() + 50, 97, 45);
    QApplication::processEvents();
    ASSERT_TRUE(h->isVisible() && v->isVisible());
    b->SetVisible(false);
    // Moving a control is what asks for a new range.
    form->Button1->SetLeft(form->Button1->Left());
    QApplication::processEvents();
    EXPECT_FALSE(h->isVisible()) << "the hidden button still counts, range " << h->maximum();
    EXPECT_FALSE(v->isVisible()) << "the hidden button still counts, range " << v->maximum();

    form->Label2->SetCaption(QString(400, QChar('m')));
    form->Label2->SetTop(form->ClientHeight() + 50);
    form->Button1->SetLeft(form->Button1->Left());
    QApplication::processEvents();
    ASSERT_GT(form->Panel1->Left() + form->Label2->Left() + form->Label2->Width(), form->ClientWidth());
    EXPECT_FALSE(h->isVisible()) << "the label inside the panel counts, range " << h->maximum();
    EXPECT_FALSE(v->isVisible()) << "the label inside the panel counts, range " << v->maximum();

    b->SetVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
}

TEST_F(StoryWindowTest, ScrollingMovesEveryControlAndTheRangeCountsTheScrolledAmount)
{
    TButton* b = form->Button4;
    b->SetTop(form->ClientHeight() + 100);
    QApplication::processEvents();
    QScrollBar* v = form->verticalScrollBar();
    ASSERT_TRUE(v->isVisible());
    const int range = v->maximum();
    EXPECT_EQ(range, 100 + 45);
    v->setValue(40);
    EXPECT_EQ(form->Button1->Top(), 292 - 40);
    EXPECT_EQ(b->Top(), form->ClientHeight() + 60);
    // Moving a control recomputes the range from the scrolled origin: unchanged here.
    form->Button1->SetLeft(form->Button1->Left());
    EXPECT_EQ(v->maximum(), range);
}

TEST_F(StoryWindowTest, TheCloseButtonShowsItsGlyphAndUnderlinedAccelerator)
{
    TBitBtn* close = form->BitBtn1;
    EXPECT_EQ(close->Kind(), TBitBtnKind::bkClose);
    EXPECT_EQ(close->Accelerator(), QChar('F'));
    const QPixmap glyph = close->Glyph(true);
    ASSERT_EQ(glyph.size(), QSize(18, 18));
    // Olive, the background, is transparent; the door is drawn.
    const QImage g = glyph.toImage();
    EXPECT_EQ(qAlpha(g.pixel(0, 17)), 0);
    EXPECT_EQ(qAlpha(g.pixel(5, 10)), 255);
    EXPECT_EQ(close->Glyph(false).size(), QSize(18, 18));
    EXPECT_NE(close->Glyph(false).toImage(), g);

    // Glyph and caption centred together, 4 px apart: the glyph's left edge is where the sum
    // of their widths, centred in the button, begins.
    const QImage shot = close->Widget()->grab().toImage();
    const int textWidth = QFontMetrics(close->font()).horizontalAdvance("Fechar");
    const int x0 = (close->Width() - (18 + 4 + textWidth)) / 2;
    const int y0 = (close->Height() - 18) / 2;
    int matches = 0, drawn = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            if (qAlpha(g.pixel(x, y)) == 255) {
                ++drawn;
                matches += shot.pixel(x0 + x, y0 + y) == g.pixel(x, y);
            }
    EXPECT_EQ(matches, drawn);

    // The caption has no descender: below the foot of its letters only the underline is drawn,
    // under the "F" and nowhere else.
    ASSERT_FALSE(close->Focused());
    const QFontMetrics metrics(close->font());
    const int textLeft = x0 + 18 + 4;
    const int fRight = textLeft + metrics.horizontalAdvance("F");
    const int textRight = textLeft + textWidth;
    const auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 64; };
    const int insideBottom = close->Height() - 3;  // above the bevel's two bottom rows
    int foot = -1;  // the lowest row of "echar"
    for (int y = 2; y < insideBottom; ++y)
        for (int x = fRight + 1; x < textRight; ++x)
            if (dark(x, y))
                foot = y;
    ASSERT_GT(foot, 0);
    int underF = 0, underRest = 0;
    for (int y = foot + 1; y < insideBottom; ++y) {
        for (int x = textLeft; x < fRight; ++x)
            underF += dark(x, y);
        for (int x = fRight + 1; x < textRight; ++x)
            underRest += dark(x, y);
    }
    EXPECT_GE(underF, metrics.horizontalAdvance("F") - 2) << "no underline under the F";
    EXPECT_EQ(underRest, 0);
}

// With the focus, a dotted rectangle 4 px inside the edge is all that changes.
TEST_F(StoryWindowTest, TheCloseButtonsFocusRectangleIsFourPixelsInsideItsEdge)
{
    TBitBtn* close = form->BitBtn1;
    ASSERT_FALSE(close->Focused());
    const QImage without = close->Widget()->grab().toImage();
    close->SetFocus();
    ASSERT_TRUE(close->Focused());
    const QImage with = close->Widget()->grab().toImage();
    const QRect ring = close->Widget()->rect().adjusted(4, 4, -4, -4);
    int onRing = 0, elsewhere = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            const bool edge = (x == ring.left() || x == ring.right()) && y >= ring.top() && y <= ring.bottom();
            const bool topOrBottom = (y == ring.top() || y == ring.bottom()) && x >= ring.left() && x <= ring.right();
            ++(edge || topOrBottom ? onRing : elsewhere);
        }
    // Dotted: every other pixel of the ring's perimeter.
    EXPECT_GE(onRing, (ring.width() + ring.height()) * 2 / 2 - 4);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(StoryWindowTest, AWindowThatIsNotTheMainOneJustCloses)
{
    ClickOn(form->BitBtn1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

} // namespace
