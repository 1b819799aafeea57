// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"
#include "app/BusyDelay.h"
#include "platform/Button.h"
#include "platform/ErrorBox.h"
#include "platform/Exception.h"
#include "app/Startup.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

QStringList Lines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
}

Outcome Start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
        return outcome;
    }
    outcome.status = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.out = Lines(process.readAllStandardOutput());
    outcome.err = Lines(process.readAllStandardError());
    return outcome;
}

// The real start-up, run by the probe in a process of its own on the offscreen platform.
Outcome Probe(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return Start(STARTUP_PROBE, args, env);
}

QStringList Matching(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// Lines as one text, which a failing check prints readably.
std::string Text(const QStringList& lines) { return lines.join('\n').toStdString(); }

std::string Shown(const Outcome& o) { return ("\n" + o.out.join('\n') + "\n--\n" + o.err.join('\n')).toStdString(); }

// The wait is counting alone: an event posted, a timer due or a window request pending before it
// is still waiting when it ends, for the loop to handle.
TEST(Startup, TheWaitHandlesNoEvents)
{
    class Mailbox : public QObject {
    public:
        int received = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                ++received;
            return QObject::event(e);
        }
    } mailbox;
    const auto pending = [&mailbox](bool& timerRan) {
        QCoreApplication::postEvent(&mailbox, new QEvent(QEvent::User));
        QTimer::singleShot(0, &mailbox, [&timerRan] { timerRan = true; });
    };

    bool timerRan = false;
    pending(timerRan);
    BusyDelay(3);
    EXPECT_EQ(mailbox.received, 0) << "BusyDelay handled a posted event";
    EXPECT_FALSE(timerRan) << "BusyDelay ran a timer";
    QCoreApplication::processEvents();
    ASSERT_EQ(mailbox.received, 1);
    ASSERT_TRUE(timerRan);

    timerRan = false;
    pending(timerRan);
    long long steps = 0;
    BusyDelaySteps(3, [&steps](std::int32_t) { ++steps; });
    EXPECT_EQ(steps, 4 * 30001);
    EXPECT_EQ(mailbox.received, 1) << "the counted loop handled a posted event";
    EXPECT_FALSE(timerRan) << "the counted loop ran a timer";
    QCoreApplication::processEvents();
    EXPECT_EQ(mailbox.received, 2);
}

TEST(Startup, RunsItsStepsInOrderAndNeverShowsTwoWindowsAtOnce)
{
    const Outcome o = Probe({"order"});
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.exitCode, 0) << Shown(o);
    const QStringList expected{
        "step CreateSplash splash=set story=null visible=-",
        "show SplashForm",
        "step ShowSplash splash=set story=null visible=SplashForm",
        "step UpdateSplash splash=set story=null visible=SplashForm",
        // The wait is asked for with its full count (the probe then counts a single pass).
        "wait 5000 splash=set story=null visible=SplashForm",
        "step BusyDelay splash=set story=null visible=SplashForm",
        "step Initialize splash=set story=null visible=SplashForm",
        // The story window exists from here on, hidden, as the main window.
        "step CreateForm splash=set story=set visible=SplashForm",
        "hide SplashForm",
        "step HideSplash splash=set story=set visible=-",
        "destroyed SplashForm",
        // No window between the splash window's end and the loop; the reference is cleared.
        "step FreeSplash splash=null story=set visible=-",
        "show FormTrocelo",
        "loop splash=null story=set visible=FormTrocelo maximized=1 main=1",
        "hide FormTrocelo",
        "step Run splash=null story=set visible=-",
        "destroyed FormTrocelo",
    };
    EXPECT_EQ(Text(o.out), Text(expected)) << Shown(o);
    EXPECT_TRUE(Matching(o.out, "box").isEmpty());
}

struct FailureCase {
    const char* step;
    const char* kind;
    const char* boxText;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.kind << " after " << c.step; }

class FailingStep : public testing::TestWithParam<FailureCase> {};

// An error escaping a start-up step: one "Application Error" box naming its kind and message, no
// further step, no loop, exit code 1.
TEST_P(FailingStep, IsShownAsAnApplicationErrorAndEndsTheProgramWith1)
{
    const FailureCase& c = GetParam();
    const Outcome o = Probe({"fail-at", c.step, c.kind});
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.exitCode, 1) << Shown(o);
    EXPECT_EQ(Text(Matching(o.out, "box")), Text({QStringLiteral("box caption=Application Error icon=error text=%1").arg(c.boxText)}))
        << Shown(o);
    const QStringList steps = Matching(o.out, "step ");
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_TRUE(steps.last().startsWith(QStringLiteral("step %1 ").arg(c.step))) << Shown(o);
    EXPECT_TRUE(Matching(o.out, "loop").isEmpty());
    EXPECT_TRUE(Matching(o.out, "show FormTrocelo").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStep,
    testing::Values(FailureCase{"CreateSplash", "EReadError", "EReadError: test failure after CreateSplash"},
                    FailureCase{"BusyDelay", "std", "std::runtime_error: test failure after BusyDelay"},
                    FailureCase{"CreateForm", "EReadError", "EReadError: test failure after CreateForm"},
                    FailureCase{"FreeSplash", "other", "unknown error: An error of unknown kind was raised."}));

// An error raised by a handler while the loop runs: a box captioned with the application's title
// (the program file's name by the title rule), with the error icon and the message; the loop goes
// on, the next handler still answers, and the program ends normally.
TEST(Startup, AnErrorInAHandlerIsShownAndTheLoopGoesOn)
{
    const Outcome o = Probe({"fail-handler"});
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.exitCode, 0) << Shown(o);
    const QString box = "box caption=" + TApplication::TitleFromPath(STARTUP_PROBE) + " icon=error text=Não foi desta vez.";
    EXPECT_EQ(Text(Matching(o.out, "box")), Text({box, box})) << Shown(o);
    EXPECT_EQ(Text(Matching(o.out, "after")), "after message=José, beije o meu pé...") << Shown(o);
    EXPECT_EQ(Text(Matching(o.out, "step Run")), "step Run splash=null story=set visible=-") << Shown(o);
}

QString UnusedDisplay()
{
    for (int n = 90; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return ":199";
}

struct NoDisplayCase {
    const char* name;
    const char* qtPlatform; // QT_QPA_PLATFORM as the user set it, or nothing
    bool displaySet;        // DISPLAY names an X display that is not there
    const char* wayland;    // WAYLAND_DISPLAY, or nothing
    QStringList args;
    const char* line; // "%1" stands for DISPLAY
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

// The real program with no display to open: one line on standard error that says what was tried,
// and exit code 1, not an abort. Qt's own options on the command line do not reach Qt, so
// "-platform offscreen" cannot put the program on another platform.
TEST_P(NoDisplay, EndsTheProgramWithOneLineAndExitCode1)
{
    const NoDisplayCase& c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    if (c.qtPlatform)
        env.insert("QT_QPA_PLATFORM", c.qtPlatform);
    const QString display = UnusedDisplay();
    if (c.displaySet)
        env.insert("DISPLAY", display);
    else
        env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (c.wayland)
        env.insert("WAYLAND_DISPLAY", c.wayland);
    // A private runtime folder, where no Wayland compositor listens.
    QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    const Outcome o = Start(TROCELO_PROGRAM, c.args, env);
    EXPECT_EQ(o.status, QProcess::NormalExit);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(Text(o.err), QString::fromUtf8(c.line).arg(display).toStdString()) << Shown(o);
    EXPECT_TRUE(o.out.isEmpty()) << Shown(o);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay, testing::Values(
    NoDisplayCase{"NothingSet", nullptr, false, nullptr, {},
                  "trocelo: cannot open a display (DISPLAY and WAYLAND_DISPLAY are not set)"},
    NoDisplayCase{"DisplayNotThere", nullptr, true, nullptr, {},
                  "trocelo: cannot open a display (tried X11 on %1)"},
    NoDisplayCase{"X11FirstThenWayland", nullptr, true, "wayland-trocelo", {},
                  "trocelo: cannot open a display (tried X11 on %1, then Wayland on wayland-trocelo)"},
    NoDisplayCase{"WaylandAlone", nullptr, false, "wayland-trocelo", {},
                  "trocelo: cannot open a display (tried Wayland on wayland-trocelo)"},
    NoDisplayCase{"TheUsersPlatformWithDisplayUnset", "xcb", false, nullptr, {},
                  "trocelo: cannot open a display (tried X11 with DISPLAY unset, as QT_QPA_PLATFORM asks)"},
    NoDisplayCase{"TheUsersPlatformStaysTheirs", "wayland", true, "wayland-trocelo", {},
                  "trocelo: cannot open a display (tried Wayland on wayland-trocelo, as QT_QPA_PLATFORM asks)"},
    NoDisplayCase{"QtOptionsIgnored", "xcb", false, nullptr, {"-platform", "offscreen"},
                  "trocelo: cannot open a display (tried X11 with DISPLAY unset, as QT_QPA_PLATFORM asks)"}),
    [](const testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

// In-process: the boxes themselves, and errors stopped on their way out of event handling.
class ErrorBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        previous = ErrorBox::SetReporter([this](const TErrorBox& box) { reported.push_back(box); });
    }
    void TearDown() override { ErrorBox::SetReporter(previous); }

    ErrorBox::Reporter previous;
    std::vector<TErrorBox> reported;
};

TEST_F(ErrorBoxes, TheStartupBoxNamesTheKindAndTheMessage)
{
    struct Case {
        std::exception_ptr error;
        QString text;
    };
    const Case cases[] = {
        {std::make_exception_ptr(EReadError("TSplashForm.json: Panel: unknown class TFoo")),
         "EReadError: TSplashForm.json: Panel: unknown class TFoo"},
        {std::make_exception_ptr(Exception("Olá")), "Exception: Olá"},
        {std::make_exception_ptr(std::out_of_range("index 9")), "std::out_of_range: index 9"},
        {std::make_exception_ptr(std::bad_alloc()), "std::bad_alloc: std::bad_alloc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TErrorBox box = ErrorBox::ForStartup(c.error);
        EXPECT_EQ(box, (TErrorBox{"Application Error", c.text, QMessageBox::Critical}));
        const auto shown = ErrorBox::Build(box);
        EXPECT_EQ(shown->windowTitle(), "Application Error");
        EXPECT_EQ(shown->text(), c.text);
        EXPECT_EQ(shown->icon(), QMessageBox::Critical);
        EXPECT_EQ(shown->standardButtons(), QMessageBox::Ok);
    }
}

TEST_F(ErrorBoxes, TheMainBlocksErrorIsReportedOnceWithExitCode1)
{
    EXPECT_EQ(RunMainBlock([] { throw EReadError("sem janela"); }), 1);
    EXPECT_EQ(reported, (std::vector<TErrorBox>{{"Application Error", "EReadError: sem janela", QMessageBox::Critical}}));
    reported.clear();
    EXPECT_EQ(RunMainBlock([] {}), 0);
    EXPECT_TRUE(reported.empty());
}

TEST_F(ErrorBoxes, AHandlersErrorIsReportedAndTheButtonStillWorks)
{
    auto button = std::make_unique<TButton>(nullptr);
    button->Widget()->resize(80, 30);
    button->Widget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button->Widget()));
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        throw Exception("Nada feito.");
    };
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    const TErrorBox box{Application->Title(), "Nada feito.", QMessageBox::Critical};
    EXPECT_EQ(reported, (std::vector<TErrorBox>{box, box}));
    EXPECT_FALSE(static_cast<QAbstractButton*>(button.get())->isDown());

    reported.clear();
    button->OnMouseMove = [](TObject*, TShiftState, int, int) { throw std::runtime_error("fugiu"); };
    QTest::mouseMove(button->Widget(), {10, 10});
    QTest::mouseMove(button->Widget(), {20, 12});
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), (TErrorBox{Application->Title(), "fugiu", QMessageBox::Critical}));
}

// Whatever else escapes while an event is delivered is caught by the application object.
TEST_F(ErrorBoxes, AnErrorEscapingEventDeliveryIsReported)
{
    class Throwing : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw Exception("Evento perdido.");
            return QObject::event(e);
        }
    } target;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(reported, (std::vector<TErrorBox>{{Application->Title(), "Evento perdido.", QMessageBox::Critical}}));
}

} // namespace

// --- the faces the splash is drawn in ---------------------------------------------------------

namespace {

// A machine's fonts as fontconfig lists them: the stand-ins' folders, where a face named
// `installedAs` is installed when it is given (Quicksand, named so as fontconfig scans it).
QString FontconfigFile(const QTemporaryDir& dir, const QString& installedAs)
{
    const QString path = dir.filePath("fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig>\n  <dir>/usr/share/fonts/opentype/cantarell</dir>\n"
                                  "  <dir>/usr/share/fonts/truetype/quicksand</dir>\n"
                                  "  <dir>/usr/share/fonts/truetype/leckerli-one</dir>\n  <cachedir>%1</cachedir>\n")
                       .arg(dir.filePath("cache"));
    if (!installedAs.isEmpty())
        text += QStringLiteral("  <match target=\"scan\"><test name=\"family\"><string>Quicksand</string></test>"
                               "<edit name=\"family\" mode=\"assign\" binding=\"same\"><string>%1</string></edit></match>\n")
                    .arg(installedAs);
    text += "</fontconfig>\n";
    file.write(text.toUtf8());
    return path;
}

struct FacesCase {
    const char* name;
    QString installed;  // a laid-out face the machine has, or none
    QString title;      // the face the title is drawn in
    QString small;      // the face of the other four lines
    // A launcher's startup notice in the environment: the fonts are then set up by Qt as it
    // starts, else beside it, on a thread of the program's own. Either way alike.
    bool startupNotice = false;
    friend void PrintTo(const FacesCase& c, std::ostream* out) { *out << c.name; }
};

class Faces : public ::testing::TestWithParam<FacesCase> {};

} // namespace

// The laid-out face is drawn wherever the machine has it, its stand-in elsewhere.
TEST_P(Faces, LaidOutWhereInstalledStandInElsewhere)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("FONTCONFIG_FILE", FontconfigFile(dir, GetParam().installed));
    env.remove("QT_IM_MODULE");
    if (GetParam().startupNotice)
        env.insert("DESKTOP_STARTUP_ID", "trocelo-faces-test_TIME0");
    else
        env.remove("DESKTOP_STARTUP_ID");
    env.remove("XDG_ACTIVATION_TOKEN");
    const Outcome o = Start(STARTUP_PROBE, {"faces"}, env);
    EXPECT_EQ(Text(Matching(o.out, "face ")), Text({"face Label4 " + GetParam().title, "face Label5 " + GetParam().small,
                                                   "face Label6 " + GetParam().small, "face Label7 " + GetParam().small,
                                                   "face Label1 " + GetParam().small}))
        << Shown(o);
    // What the program told Qt while it started is the user's environment again by the time the
    // first window is made.
    EXPECT_EQ(Text(Matching(o.out, "input-method ")), "input-method unset") << Shown(o);
}

INSTANTIATE_TEST_SUITE_P(Cases, Faces,
                         ::testing::Values(FacesCase{"NoneInstalled", {}, "Leckerli One", "Cantarell"},
                                           FacesCase{"TitleFaceInstalled", "Standout", "Standout", "Cantarell"},
                                           FacesCase{"NoneInstalledWithAStartupNotice", {}, "Leckerli One", "Cantarell", true},
                                           FacesCase{"TitleFaceInstalledWithAStartupNotice", "Standout", "Standout",
                                                     "Cantarell", true}),
                         [](const auto& info) { return std::string(info.param.name); });
