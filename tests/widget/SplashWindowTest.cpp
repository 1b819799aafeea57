// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"
#include "platform/Image.h"
#include "forms/UnitSplash.h"
#include "ActiveWindow.h"

#include <QApplication>
#include <QFontInfo>
#include <QImageReader>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A fresh splash window from its layout for each test, hidden as the start-up makes it.
class SplashWindowTest : public testing::Test {
protected:
    void SetUp() override { form.reset(TForm::Create<TSplashForm>(Application)); }

    void ShowPainted()
    {
        form->Show();
        form->Update();
        ASSERT_TRUE(form->windowHandle() && form->windowHandle()->isExposed());
    }

    // What the window system holds of the window (on the offscreen platform: what has been
    // flushed to it), without letting Qt paint anything first.
    QImage OnScreen() const
    {
        return form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<TSplashForm> form;
};

const QRgb kFace = qRgb(192, 192, 192);
const QRgb kHighlight = qRgb(255, 255, 255);
const QRgb kShadow = qRgb(128, 128, 128);

TEST_F(SplashWindowTest, PublishesItsControlsInDeclarationOrderAndNoMethods)
{
    QStringList names;
    for (const auto& field : TSplashForm::ClassInfo().Fields())
        names << field.name;
    EXPECT_EQ(names, (QStringList{"Panel", "Image1", "Label4", "Bevel1", "Label5", "Label6", "Label7", "Label1"}));
    EXPECT_TRUE(TSplashForm::ClassInfo().Methods().empty());
}

TEST_F(SplashWindowTest, TheWindowIsBorderlessCentredAndMadeAt96Dpi)
{
    EXPECT_EQ(form->Name(), "SplashForm");
    EXPECT_EQ(form->Caption(), "SplashForm");
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons());
    EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
    EXPECT_EQ(form->ActiveControl(), form->Panel);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->LayoutTextHeight(), 13);
    EXPECT_EQ(form->Font(), (TFont{Colors::clWindowText, -11, "MS Sans Serif", false, false, false}));
    EXPECT_EQ(form->ClientWidth(), 484);
    EXPECT_EQ(form->ClientHeight(), 188);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);

    ShowPainted();
    // Centred on the whole screen, whatever the laid-out 201, 202 said; no frame around it.
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->frameGeometry(), form->geometry());
    EXPECT_EQ(form->Left(), (screen.width() - 484) / 2);
    EXPECT_EQ(form->Top(), (screen.height() - 188) / 2);
    EXPECT_EQ(form->Width(), 484);
    EXPECT_EQ(form->Height(), 188);
    ASSERT_TRUE(MakeActive(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Panel->Focused(); }, 2000));
}

TEST_F(SplashWindowTest, ThePanelFillsTheClientAreaAndThePictureItsLeftEdge)
{
    EXPECT_EQ(form->Panel->Parent(), form.get());
    EXPECT_EQ(form->Panel->Align(), TAlign::alClient);
    EXPECT_EQ(QRect(form->Panel->Left(), form->Panel->Top(), form->Panel->Width(), form->Panel->Height()),
              QRect(0, 0, 484, 188));
    EXPECT_EQ(form->Image1->Parent(), form->Panel);
    EXPECT_EQ(form->Image1->Align(), TAlign::alLeft);
    EXPECT_TRUE(form->Image1->Center());
    EXPECT_EQ(QRect(form->Image1->Left(), form->Image1->Top(), form->Image1->Width(), form->Image1->Height()),
              QRect(1, 1, 112, 186));
    EXPECT_EQ(form->Image1->Picture().size(), QSize(124, 183));
    EXPECT_EQ(form->Image1->Picture().format(), QImage::Format_Indexed8);

    // Both follow the client area when it changes, shown or not.
    form->SetClientSize(600, 250);
    EXPECT_EQ(form->Panel->Width(), 600);
    EXPECT_EQ(form->Panel->Height(), 250);
    EXPECT_EQ(form->Image1->Height(), 248);
    ShowPainted();
    form->resize(500, 200);
    QApplication::processEvents();
    EXPECT_EQ(form->Panel->Width(), form->ClientWidth());
    EXPECT_EQ(form->Panel->Height(), form->ClientHeight());
    EXPECT_EQ(form->Image1->Height(), form->ClientHeight() - 2);
    EXPECT_EQ(form->Image1->Width(), 112);
}

struct LabelCase {
    const char* name;
    int left, top;
    const char* caption;
    bool title;  // green, -32, "Standout", bold; else black, -11, "MS Sans Serif", bold
};

const LabelCase kLabels[] = {
    {"Label4", 157, 56, "Trocelo em vandrim", true},
    {"Label5", 358, 96, "Versão Alpha", false},
    {"Label6", 270, 136, "Julho / 97", false},
    {"Label7", 174, 168, "Cê tá com pressa? Pois vai ter que esperar...", false},
    {"Label1", 270, 120, "T o b r e l", false},
};

TEST_F(SplashWindowTest, TheLabelsStandWhereTheyAreLaidOutAndFitThePanel)
{
    const std::map<QString, TLabel*> labels{{"Label4", form->Label4}, {"Label5", form->Label5},
                                            {"Label6", form->Label6}, {"Label7", form->Label7},
                                            {"Label1", form->Label1}};
    const QRect inside = form->Panel->InnerRect();
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(c.name);
        TLabel* label = labels.at(c.name);
        EXPECT_EQ(label->Parent(), form->Panel);
        EXPECT_EQ(label->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(label->Left(), c.left);
        EXPECT_EQ(label->Top(), c.top);
        const TFont expected = c.title ? TFont{Colors::clGreen, -32, "Standout", true, false, false}
                                       : TFont{Colors::clBlack, -11, "MS Sans Serif", true, false, false};
        EXPECT_EQ(label->Font(), expected);
        EXPECT_FALSE(label->ParentFont());
        // Sized to the text, and the text is not cut by the panel's edge.
        EXPECT_EQ(label->Height(), TextHeight(expected));
        EXPECT_GT(label->Width(), 0);
        EXPECT_TRUE(inside.contains(QRect(label->Left(), label->Top(), label->Width(), label->Height())));
        EXPECT_TRUE(label->autoFillBackground());
        // No text of the splash is announced as a message.
        EXPECT_FALSE(label->MessageLine());
    }
    EXPECT_EQ(form->Label1->Height(), 13);
}

TEST_F(SplashWindowTest, UpdatePutsTheWholeWindowOnTheScreenBeforeAnyLoopRuns)
{
    // Shown alone, with no events processed, nothing has reached the screen yet ...
    auto other = std::unique_ptr<TSplashForm>(TForm::Create<TSplashForm>(Application));
    other->Show();
    const QImage before = other->screen()->grabWindow(other->winId()).toImage();
    const QImage picture = form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(before.isNull() || before.size() != QSize(484, 188) ||
                before.convertToFormat(QImage::Format_RGB32).pixel(1 + 50, 1 + 1 + 90) != picture.pixel(6 + 50, 90));
    other.reset();

    // ... while Update paints it there at once.
    form->Show();
    form->Update();
    const QImage shot = OnScreen();
    ASSERT_EQ(shot.size(), QSize(484, 188));
    EXPECT_EQ(shot.pixel(1 + 50, 2 + 90), picture.pixel(6 + 50, 90));
    // A label's text is drawn (black on the face colour), not just the background.
    int dark = 0;
    for (int x = form->Label7->Left(); x < form->Label7->Left() + form->Label7->Width(); ++x)
        for (int y = form->Label7->Top(); y < form->Label7->Top() + form->Label7->Height(); ++y)
            dark += qGray(shot.pixel(x, y)) < 64;
    EXPECT_GT(dark, 50);
}

TEST_F(SplashWindowTest, ThePictureIsCentredUnscaledAndCutSixColumnsEachSide)
{
    ShowPainted();
    const QImage shot = OnScreen();
    ASSERT_EQ(shot.size(), QSize(484, 188));
    const QImage picture = form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    // Image1 spans x 1..112, y 1..186 of the window; the picture starts 6 columns left of it and
    // 1 row below its top.
    int wrong = 0;
    for (int y = 0; y < 183; ++y)
        for (int x = 0; x < 112; ++x)
            wrong += shot.pixel(1 + x, 2 + y) != picture.pixel(6 + x, y);
    EXPECT_EQ(wrong, 0) << "pixels of the picture not where they belong";
    // One row of the panel's colour above the picture, two below it.
    for (int x = 1; x <= 112; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shot.pixel(x, 1), kFace);
        EXPECT_EQ(shot.pixel(x, 185), kFace);
        EXPECT_EQ(shot.pixel(x, 186), kFace);
    }
    // The panel's raised bevel around it all.
    EXPECT_EQ(shot.pixel(50, 0), kHighlight);
    EXPECT_EQ(shot.pixel(0, 50), kHighlight);
    EXPECT_EQ(shot.pixel(50, 187), kShadow);
    EXPECT_EQ(shot.pixel(483, 50), kShadow);
}

TEST_F(SplashWindowTest, TheBevelIsARaisedOutlineWithItsInsideUnpainted)
{
    EXPECT_EQ(form->Bevel1->Parent(), form->Panel);
    EXPECT_EQ(form->Bevel1->Style(), TBevelStyle::bsRaised);
    EXPECT_EQ(form->Bevel1->Shape(), TBevelShape::bsBox);
    EXPECT_EQ(QRect(form->Bevel1->Left(), form->Bevel1->Top(), form->Bevel1->Width(), form->Bevel1->Height()),
              QRect(138, 157, 320, 4));
    ShowPainted();
    const QImage shot = OnScreen();
    const int left = 138, top = 157, right = 138 + 320 - 1, bottom = 157 + 4 - 1;
    for (int x = left; x < right; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shot.pixel(x, top), kHighlight);
        if (x > left) {
            EXPECT_EQ(shot.pixel(x, bottom), kShadow);
            EXPECT_EQ(shot.pixel(x, top + 1), kFace);
            EXPECT_EQ(shot.pixel(x, top + 2), kFace);
        }
    }
    for (int y = top; y < bottom; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shot.pixel(left, y), kHighlight);
        if (y > top) {
            EXPECT_EQ(shot.pixel(right, y), kShadow);
        }
    }
}

// Counts the paint events each widget receives.
class PaintCounter : public QObject {
public:
    std::map<QObject*, int> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

// Painted once: neither the window system's expose nor the panel taking the focus as the window
// becomes active paints it again. Qt's offscreen platform activates and exposes a window
// differently from X, so ctest runs this case on Xvfb too.
TEST_F(SplashWindowTest, ShowAndUpdatePaintEveryPartOnce)
{
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    ShowPainted();
    qApp->removeEventFilter(&counter);
    // The controls; the scroll area's own parts lie under the panel, or are hidden.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* widget : children) {
        if (widget->objectName().startsWith("qt_"))
            continue;
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_EQ(counter.paints[widget], widget->isVisible() ? 1 : 0);
    }
    EXPECT_LE(counter.paints[form.get()], 1);
    // And what it painted is on the screen: the panel's face beside the picture.
    EXPECT_EQ(OnScreen().pixel(120, 20), kFace);
}

// Update paints the whole window itself once it shows, whatever Qt has painted of it before on the
// window system's reports: called again on the shown window, it paints every control again (a
// repaint of the form alone would paint none of them, covered as it is by its client area).
TEST_F(SplashWindowTest, UpdateOnAShownWindowPaintsEveryPartAgain)
{
    ShowPainted();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    form->Update();
    qApp->removeEventFilter(&counter);
    int controls = 0;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget->objectName().startsWith("qt_") || !widget->isVisible())
            continue;
        SCOPED_TRACE(widget->metaObject()->className());
        ++controls;
        EXPECT_GE(counter.paints[widget], 1);
    }
    EXPECT_GE(controls, 8);
}

TEST_F(SplashWindowTest, ShowsTheProgramsIconStoredAsMainIcon)
{
    // A PNG, which Qt decodes itself, in the 16 VGA colours and one transparent entry.
    QImageReader reader(":/MAINICON");
    EXPECT_EQ(reader.format(), "png");
    const QImage stored = reader.read();
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(32, 32));
    EXPECT_EQ(stored.format(), QImage::Format_Indexed8);
    EXPECT_LE(stored.colorCount(), 17);
    ShowPainted();
    const QImage shown = form->windowHandle()->icon().pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), stored.convertToFormat(QImage::Format_ARGB32));
}

// The stored pictures are read by Qt's own decoders: no image plug-in is loaded for them, nor for
// the icon when the application starts. Read in a fresh process (picture_probe), where nothing
// else can have loaded one before: the application started, both windows made, each picture
// read again.
TEST(StoredPictures, AreReadWithoutAnyImagePlugin)
{
    QProcess probe;
    probe.start(QStringLiteral(PICTURE_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000)) << "the picture probe did not end";
    ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList pictures, plugins;
    for (const QString& line : lines)
        (line.startsWith("plugin ") ? plugins : pictures) << line;
    ASSERT_EQ(pictures.size(), 3) << lines.join('\n').toStdString();
    for (const QString& picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        EXPECT_FALSE(picture.endsWith(" 0x0")) << "not readable";
    }
    EXPECT_TRUE(plugins.isEmpty()) << "image plug-ins loaded:\n" << plugins.join('\n').toStdString();
}

} // namespace
