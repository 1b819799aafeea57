// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The program's start as a person sees it: the splash window first, painted before the wait,
// centred and borderless; then, once it is gone, the story window.
#include "Desktop.h"
#include "Dock.h"
#include "Picture.h"
#include "Splash.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <iostream>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace {

using namespace Splash;

// Where the splash window stands, centred on the whole screen.
const QRect Centred = CentredOn(QRect(0, 0, Desktop::ScreenWidth, Desktop::ScreenHeight));

size_t IndexOf(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, XWindowId window)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == kind && events[i].window == window)
            return i;
    return events.size();
}

// The story window, once it is on the screen (within a minute).
std::optional<XWindowId> WaitForTheStoryWindow(Desktop& desktop)
{
    std::optional<XWindowId> story;
    desktop.WaitUntil([&] {
        if (!story)
            story = desktop.FindWindow("FormTrocelo");
        return story && desktop.Viewable(*story);
    }, 60s);
    return story && desktop.Viewable(*story) ? story : std::nullopt;
}

} // namespace

TEST(Startup, SplashIsDrawnBeforeTheWaitAndGoneBeforeTheStoryWindow)
{
    Desktop desktop;
    const auto program = desktop.Launch(TROCELO_PATH);

    const std::optional<XWindowId> splash = WaitFor(desktop);
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);

    // Centred on the screen, with nothing of a frame around it.
    const QRect centred = Centred;

    // Stop the program as soon as its splash is on the screen. It paints the splash before it
    // starts counting and handles no events while it counts, so a drawn splash seen now, while
    // the story window is not yet there, was drawn before the wait ended.
    QImage seen;
    const bool drawn = desktop.WaitUntil([&] {
        seen = desktop.Grab(desktop.ClientRect(*splash));
        return Drawn(seen);
    }, 20s);
    program->Signal(SIGSTOP);
    ASSERT_TRUE(desktop.WaitUntil([&] { return program->State() == 'T'; }, 5s));
    const long ticksAtStop = program->CpuTicks();
    ASSERT_TRUE(drawn) << "the splash window was never drawn on the screen";

    desktop.Pump();
    EXPECT_TRUE(desktop.Viewable(*splash));
    const auto story = desktop.FindWindow("FormTrocelo");
    EXPECT_FALSE(story && desktop.Viewable(*story)) << "the story window is up while the splash counts";
    const QImage screen = desktop.Grab();
    desktop.Save(screen, "splash");
    const QImage window = screen.copy(desktop.ClientRect(*splash));
    desktop.Save(window, "splash-window");

    EXPECT_EQ(desktop.ClientRect(*splash), centred);
    EXPECT_EQ(desktop.FrameRect(*splash), centred) << "the splash window has a frame";
    if (const auto extents = desktop.FrameExtents(*splash)) {
        EXPECT_EQ(*extents, (std::vector<long>{0, 0, 0, 0}));
    }
    // The picture on the left, the title in green, the texts in black on the button face.
    EXPECT_TRUE(Drawn(window));
    EXPECT_EQ(Green(window.copy(Picture1)), 0) << "green in the picture";
    EXPECT_GT(Picture::CountNear(window.copy(QRect(120, 5, 350, 40)), Picture::Face, 10), 350 * 40 * 9 / 10)
        << "the panel above the title is not the button face";

    program->Signal(SIGCONT);
    const std::optional<XWindowId> storyWindow = WaitForTheStoryWindow(desktop);
    ASSERT_TRUE(storyWindow) << "no story window after the splash";
    const long ticksAtStory = program->CpuTicks();
    desktop.WaitUntil([] { return false; }, 300ms);

    // The order the X server told: splash mapped, unmapped, destroyed; then the story window
    // mapped, with no window of the program mapped in between.
    const auto& events = desktop.Events();
    const size_t splashMapped = IndexOf(events, WindowEvent::Mapped, *splash);
    const size_t splashUnmapped = IndexOf(events, WindowEvent::Unmapped, *splash);
    const size_t splashDestroyed = IndexOf(events, WindowEvent::Destroyed, *splash);
    const size_t storyMapped = IndexOf(events, WindowEvent::Mapped, *storyWindow);
    std::string log;
    for (const auto& e : events)
        log += std::string(" ") + "CMUD"[e.kind] + ":" + desktop.LastKnownName(e.window);
    ASSERT_LT(splashMapped, events.size()) << log;
    EXPECT_LT(splashMapped, splashUnmapped) << log;
    EXPECT_LT(splashUnmapped, splashDestroyed) << log;
    EXPECT_LT(splashDestroyed, storyMapped) << log;
    EXPECT_LT(storyMapped, events.size()) << log;
    for (size_t i = splashUnmapped + 1; i < storyMapped && i < events.size(); ++i)
        EXPECT_NE(events[i].kind, WindowEvent::Mapped) << "a window was shown between the two: " << log;

    // It had been stopped before its work was done: it went on working once let go.
    EXPECT_GT(ticksAtStory - ticksAtStop, 0) << "no work left after the stop";
    std::cout << "[ splash ] CPU ticks before the stop " << ticksAtStop << ", from the stop to the story window "
              << ticksAtStory - ticksAtStop << "\n";

    desktop.Key("Alt+F4");
    const auto status = program->Wait(15s);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    desktop.Pump();
    EXPECT_FALSE(desktop.FindWindow("SplashForm")) << "the splash window is still there";
}

// Under each window manager of the private desktop, the tiling one and the compositing ones
// among them (kwin maps a window's frame at 1x1 and gives it its size only afterwards; fluxbox
// maps the window inside its frame before it maps the frame, and moves it in the frame after): the
// splash window holds the drawn splash before the wait ends, and stands centred with no frame,
// at its own size.
class SplashUnder : public testing::TestWithParam<WindowManager> {};

TEST_P(SplashUnder, ItsWindowHoldsTheDrawnSplashBeforeTheWait)
{
    Desktop::Options options;
    options.windowManager = GetParam();
    Desktop desktop(options);
    const auto program = desktop.Launch(TROCELO_PATH);
    const std::optional<XWindowId> splash = WaitFor(desktop);
    // Where none shows, what the server told of the program's windows.
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);

    // What the window holds is what the program drew; a compositing window manager shows it
    // in its own time. Stopped once it is drawn, the program is still in its wait.
    QImage seen;
    int grabs = 0, images = 0;
    const bool drawn = desktop.WaitUntil([&] {
        ++grabs;
        if (const QImage held = desktop.GrabWindow(*splash); !held.isNull()) {
            ++images;
            seen = held;
        }
        return !seen.isNull() && Drawn(seen);
    }, 20s);
    program->Signal(SIGSTOP);
    ASSERT_TRUE(desktop.WaitUntil([&] { return program->State() == 'T'; }, 5s));
    if (!drawn)
        std::cout << "[ splash ] " << images << " images of the splash window in " << grabs << " grabs\n";
    if (!drawn && !seen.isNull())
        desktop.Save(seen, "splash-window-held-" + std::string(NameOf(GetParam())));
    ASSERT_TRUE(drawn) << "the splash window never held the drawn splash ("
                       << (seen.isNull() ? std::string("no image of it") : "see splash-window-held-*.png") << ")";
    desktop.Pump();
    const auto story = desktop.FindWindow("FormTrocelo");
    EXPECT_FALSE(story && desktop.Viewable(*story)) << "the story window is up while the splash counts";

    // Its own size, with nothing of a frame around it; centred on the screen where the window
    // manager keeps the program's place (a tiling one floats it, and centres it by its own rule).
    const QRect client = desktop.ClientRect(*splash);
    EXPECT_EQ(client.size(), Centred.size());
    EXPECT_EQ(desktop.FrameRect(*splash), client) << "the splash window has a frame";
    if (GetParam() == WindowManager::I3)
        EXPECT_TRUE(QRect(0, 0, Desktop::ScreenWidth, Desktop::ScreenHeight).contains(client));
    else
        EXPECT_EQ(client, Centred);
    desktop.Save(desktop.Grab(), "splash-" + std::string(NameOf(GetParam())));

    program->Signal(SIGCONT);
    const std::optional<XWindowId> storyWindow = WaitForTheStoryWindow(desktop);
    ASSERT_TRUE(storyWindow) << "no story window after the splash";
    // The program's own key ends it, once the story window has the keyboard and the program has
    // handled what came before (the window managers' Alt+F4 is theirs; kwin's goes through a
    // shortcut service of KDE's).
    ASSERT_TRUE(desktop.WaitUntil([&] { return desktop.HasKeyboardFocus(*storyWindow); }, 10s))
        << "the story window never has the keyboard";
    ASSERT_TRUE(desktop.Ping(*storyWindow)) << "the program does not answer";
    desktop.Key("f");
    const auto status = program->Wait(15s);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, SplashUnder,
                         testing::Values(WindowManager::Openbox, WindowManager::Xfwm4, WindowManager::Fluxbox,
                                         WindowManager::Icewm, WindowManager::Mutter, WindowManager::Kwin,
                                         WindowManager::I3, WindowManager::Bare, WindowManager::MutterWayland,
                                         WindowManager::KwinWayland),
                         [](const auto& info) { return TestNameOf(info.param); });

// The splash as it is first painted, pixel for pixel: the faces, the picture and the colours of
// the reference grab kept beside this test, taken of the program on this same desktop on this
// Debian release. A grab that differs is saved with a picture of where it differs.
TEST(Startup, SplashIsPaintedAsTheReferenceGrab)
{
    const QString referencePath = QStringLiteral(SPLASH_REFERENCE_PATH);
    // As on a user's desktop: a session bus, and the accessibility bus named on the root window.
    Desktop desktop(Desktop::Options{.sessionBus = true, .accessibilityBus = true});
    const auto program = desktop.Launch(TROCELO_PATH);
    const std::optional<XWindowId> splash = Splash::WaitFor(desktop);
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);
    // The splash is painted once, before the wait, and not again while the program counts: what
    // the screen shows while the program is held in its wait is that first paint.
    const bool drawn = desktop.WaitUntil([&] { return Splash::Drawn(desktop.Grab(desktop.ClientRect(*splash))); }, 20s);
    program->Signal(SIGSTOP);
    ASSERT_TRUE(desktop.WaitUntil([&] { return program->State() == 'T'; }, 5s));
    ASSERT_TRUE(drawn) << "the splash window was never drawn on the screen";
    desktop.Pump();
    const auto story = desktop.FindWindow("FormTrocelo");
    ASSERT_FALSE(story && desktop.Viewable(*story)) << "the story window is up: the grab would not be the first paint";
    ASSERT_EQ(desktop.ClientRect(*splash), Centred);
    const QImage seen = desktop.Grab(Centred);
    desktop.Save(seen, "splash-first-paint");
    program->Signal(SIGCONT);
    program->Signal(SIGKILL);

    QImage reference(referencePath);
    ASSERT_FALSE(reference.isNull()) << "no reference grab at " << referencePath.toStdString()
                                     << ": on a release without one, look at this run's grab in " << desktop.OutputDir()
                                     << " and keep it there if it is right";
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), seen.size());
    QImage difference(seen.size(), QImage::Format_RGB32);
    difference.fill(Qt::white);
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < seen.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(seen.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(reference.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x) {
            if (a[x] == b[x])
                continue;
            if (differing++ == 0)
                first = {x, y};
            difference.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    if (differing > 0)
        desktop.Save(difference, "splash-first-paint-difference");
    EXPECT_EQ(differing, 0) << "pixels unlike the reference grab, the first at " << first.x() << "," << first.y()
                            << " (see " << desktop.OutputDir() << ")";
}

// The program has no text entry and loads no input method of its own accord; one the user names
// to Qt is still loaded.
struct InputMethodCase {
    const char* name;
    std::vector<std::string> env;
    bool loaded;
    friend void PrintTo(const InputMethodCase& c, std::ostream* out) { *out << c.name; }
};

class InputMethod : public ::testing::TestWithParam<InputMethodCase> {};

TEST_P(InputMethod, IsLoadedOnlyWhereTheUserNamesOne)
{
    Desktop desktop;
    const auto program = desktop.Launch(TROCELO_PATH, GetParam().env);
    const std::optional<XWindowId> splash = Splash::WaitFor(desktop);
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);
    // Held in its wait, the program has started Qt and painted the splash.
    ASSERT_TRUE(desktop.WaitUntil([&] { return Splash::Drawn(desktop.Grab(desktop.ClientRect(*splash))); }, 20s));
    program->Signal(SIGSTOP);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program->Pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const bool loaded = maps.readAll().contains("/platforminputcontexts/");
    program->Signal(SIGCONT);
    program->Signal(SIGKILL);
    EXPECT_EQ(loaded, GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputMethod,
                         ::testing::Values(InputMethodCase{"NoneNamed", {}, false},
                                           InputMethodCase{"ComposeNamed", {"QT_IM_MODULE=compose"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Centred on the whole screen, even where a panel takes a strip of it: the window system's work
// area is not the screen.
TEST(Startup, SplashIsCentredOnTheWholeScreenBesideAPanel)
{
    Desktop desktop;
    constexpr int PanelHeight = 120;
    // What the window manager keeps of the screen itself (fluxbox: its toolbar's strip) stays kept.
    const QRect before = desktop.WorkArea();
    Dock panel(desktop.DisplayName(), Desktop::ScreenWidth, PanelHeight);
    ASSERT_TRUE(desktop.WaitUntil([&] {
        const auto area = panel.WorkArea();
        return area && area->top() == PanelHeight && area->bottom() == before.bottom();
    }, 10s)) << "the window manager did not take the panel's strip out of the work area: "
             << (panel.WorkArea() ? std::to_string(panel.WorkArea()->top()) + " " + std::to_string(panel.WorkArea()->height()) : "none");

    const auto program = desktop.Launch(TROCELO_PATH);
    const std::optional<XWindowId> splash = WaitFor(desktop);
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);
    const QRect centred = Centred;
    EXPECT_EQ(desktop.ClientRect(*splash), centred)
        << "at " << desktop.ClientRect(*splash).x() << "," << desktop.ClientRect(*splash).y();
    // The picture to look at: the splash drawn beside the panel, once it is.
    desktop.WaitUntil([&] { return Drawn(desktop.Grab(centred)); }, 5s);
    desktop.Save(desktop.Grab(), "splash-beside-a-panel");
}

// --- without a display ------------------------------------------------------------------------

// Both windows belong to the desktop entry the program is installed with: a desktop matches a
// window to an entry by the entry's StartupWMClass and the window's WM_CLASS.
TEST(Startup, BothWindowsBelongToTheDesktopEntry)
{
    QFile entry(QStringLiteral(DESKTOP_ENTRY_PATH));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QString wmClass;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n'))
        if (line.startsWith(QLatin1String("StartupWMClass=")))
            wmClass = line.mid(int(std::strlen("StartupWMClass=")));
    ASSERT_FALSE(wmClass.isEmpty()) << "the desktop entry names no StartupWMClass";

    Desktop desktop;
    const auto program = desktop.Launch(TROCELO_PATH);
    const std::optional<XWindowId> splash = Splash::WaitFor(desktop);
    ASSERT_TRUE(splash) << "no splash window:" << Splash::EventLog(desktop);
    EXPECT_EQ(desktop.Class(*splash).second, wmClass.toStdString()) << "the splash's WM_CLASS";
    std::optional<XWindowId> story;
    ASSERT_TRUE(desktop.WaitUntil([&] {
        story = desktop.FindWindow("FormTrocelo");
        return story && desktop.Viewable(*story) && desktop.HasKeyboardFocus(*story);
    }, 60s));
    EXPECT_EQ(desktop.Class(*story).second, wmClass.toStdString()) << "the story window's WM_CLASS";
    desktop.Key("F");
    const auto status = program->Wait(30s);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// Started by a launcher that closes the standard streams, in a session without XDG_RUNTIME_DIR
// (Qt warns about that on standard error): each start reaches the story window and ends on F.
TEST(Startup, StartsTheSameWithItsStandardStreamsClosed)
{
    Desktop desktop;
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto program = desktop.LaunchWithClosedStreams(TROCELO_PATH, {"XDG_RUNTIME_DIR"});
        std::optional<XWindowId> story;
        ASSERT_TRUE(desktop.WaitUntil([&] {
            story = desktop.FindWindow("FormTrocelo");
            return (story && desktop.Viewable(*story) && desktop.HasKeyboardFocus(*story)) || !program->Running();
        }, 30s)) << "no story window with the focus: the program hangs";
        ASSERT_TRUE(program->Running()) << "the program ended before its story window came";
        desktop.Key("F");
        const auto status = program->Wait(30s);
        ASSERT_TRUE(status) << "F did not end the program";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        ASSERT_TRUE(desktop.WaitUntil([&] { return !desktop.FindWindow("FormTrocelo"); }, 10s));
    }
}

class NoDisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDisplay, EndsWithExitCodeOneAndOneLine)
{
    const std::string dir = std::string(DESKTOP_OUTPUT_DIR) + "/NoDisplay";
    std::filesystem::create_directories(dir);
    Process::Options o;
    o.argv = {TROCELO_PATH};
    o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_*", "XDG_SESSION_TYPE"});
    if (*GetParam())
        o.env.push_back(std::string("DISPLAY=") + GetParam());
    o.stderrPath = dir + "/stderr-" + std::to_string(std::string(GetParam()).size());
    Process program(o);
    const auto status = program.Wait(30s);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status) << (WCOREDUMP(*status) ? ", core dumped" : "");
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);

    QFile err(QString::fromStdString(o.stderrPath));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(err.readAll());
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1) << text.toStdString();
}

// No DISPLAY at all, and one that names a display no server answers on.
INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay, ::testing::Values("", ":64999"),
                         [](const auto& info) { return std::string(*info.param ? "Unanswered" : "Unset"); });

// A display of 256 colours takes no painting from the program: it says so in one line and ends
// with exit code 1, instead of showing black windows.
TEST(FewColours, ADisplayOfEightBitsEndsTheProgramWithOneLine)
{
    Desktop desktop(Desktop::Options{.depth = 8});
    auto program = desktop.Launch(TROCELO_PATH);
    const auto status = program->Wait(30s);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    QFile err(QString::fromStdString(desktop.OutputDir() + "/trocelo.stderr"));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(err.readAll()).toStdString(),
              "trocelo: cannot draw on a display of 8 bits per pixel (it needs 15 or more)\n");
    EXPECT_FALSE(desktop.FindWindow("SplashForm")) << "a window was made on a display it cannot draw on";
}
