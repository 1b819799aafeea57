// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The program on Wayland desktops, each compositor a row of a table: weston on its headless
// backend, GNOME's mutter and KDE Plasma's kwin_wayland on virtual outputs, each with XWayland.
// Where an X display is reachable the program runs on it, so that it can place its windows; where
// Wayland is the only display it runs there and places nothing.
#include "Compositor.h"
#include "Process.h"
#include "Splash.h"
#include "TextFile.h"
#include "Wait.h"
#include "XConnection.h"
#include "XErrorGuard.h"
#include "XGrab.h"
#include "XProperty.h"
#include "XTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
// The splash window's size, as laid out.
constexpr int SplashWidth = 484;
constexpr int SplashHeight = 188;

struct CompositorRow {
    CompositorKind kind;
    // Where it draws a window's frame: in an X window it puts the window in, with a margin kept
    // all round for the shadow it draws outside the frame (weston: what it tells as the frame's
    // extents is no measure, since weston 14 tells a decorated window's for a borderless one); or
    // in its own drawing, of which it tells the extents (kwin; mutter, whose frames are X windows
    // with no margin, tells them too).
    enum class Frames { InX, Told } frames;
    int shadowMargin;
    // The strip its shell keeps at the top of the screen for a panel, which a maximized window
    // leaves free; 0 for none.
    int panelHeight;
    // Why no key typed reaches a window on it, where none can; nullptr where keys reach the
    // window it activates.
    const char* noKeyboard;
    // Why the story window's maximizing cannot be checked on it before its version
    // `maximizingFrom`, where it cannot; nullptr where it can.
    const char* noMaximizing;
    int maximizingFrom;
};

const CompositorRow Compositors[] = {
    {CompositorKind::Weston, CompositorRow::Frames::InX, 32, 32,
     // Its X window manager also puts back any focus an X client sets.
     "weston's headless backend has no seat: it activates no window, and no key reaches one",
     "weston's X window manager writes the mapped window's _NET_WM_STATE without the maximized state the program set, "
     "and maximizes it only later; a window told it is normal in between places itself at its normal bounds, which "
     "weston takes as the end of the maximizing (now and then, as the two race; weston 10 does, 14 does not)",
     14},
    {CompositorKind::Mutter, CompositorRow::Frames::Told, 0, 0, nullptr, nullptr, 0},
    {CompositorKind::Kwin, CompositorRow::Frames::Told, 0, 0, nullptr, nullptr, 0},
};

// The test's own folder for what it keeps: the program's output, grabs, the compositor's log.
const std::string& OutputDir()
{
    static std::string dir;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "wayland";
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string wanted = std::string(DESKTOP_OUTPUT_DIR) + "/" + name;
    if (dir != wanted) {
        dir = wanted;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    return dir;
}

std::string ProgramErrors() { return ReadTextFile(OutputDir() + "/program.err"); }

// A top-level X window of the program's (its _NET_WM_PID) of this name anywhere under the root.
// Some compositors frame them, and mutter 48's frames (windows of a client of its own) carry the
// title of the window they frame.
std::optional<Window> FindNamed(Display* x, const char* name, pid_t program)
{
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    for (const Window w : XTree::Descendants(x, DefaultRootWindow(x), 3)) {
        char* n = nullptr;
        if (XFetchName(x, w, &n) && n) {
            const bool named = std::string(n) == name;
            XFree(n);
            if (named && XProperty::Single(x, w, pidAtom, XA_CARDINAL) == static_cast<unsigned long>(program))
                return w;
        }
    }
    return std::nullopt;
}

// Where the program asked the window manager to put a window (its WM_NORMAL_HINTS), if it asked.
std::optional<QPoint> AskedPosition(Display* x, Window w)
{
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(x, w, &hints, &supplied) || !(hints.flags & (USPosition | PPosition)))
        return std::nullopt;
    return QPoint(hints.x, hints.y);
}

// The window's client area in root coordinates.
QRect ClientRect(Display* x, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a))
        return {};
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
    return QRect(rx, ry, a.width, a.height);
}

// The child of the root that holds the window: the compositor's X frame around it, where it
// draws one in X, or the window itself.
QRect OuterRect(Display* x, Window w)
{
    const auto top = XTree::TopLevel(x, w);
    Window root = 0;
    int ox = 0, oy = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!top || !XGetGeometry(x, *top, &root, &ox, &oy, &width, &height, &border, &depth))
        return {};
    return QRect(ox, oy, int(width + 2 * border), int(height + 2 * border));
}

// _NET_FRAME_EXTENTS (left, right, top, bottom), once the compositor has set it.
std::optional<std::vector<unsigned long>> FrameExtents(Display* x, Window w)
{
    auto items = XProperty::Items(x, w, XInternAtom(x, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (!items || items->size() != 4)
        return std::nullopt;
    return items;
}

bool Managed(Display* x, Window w)
{
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    XWindowAttributes a{};
    return XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable
           && XProperty::Items(x, w, wmState, wmState).has_value();
}

bool Maximized(Display* x, Window w)
{
    const auto state = XProperty::Items(x, w, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM);
    if (!state)
        return false;
    auto has = [&](const char* name) {
        return std::find(state->begin(), state->end(), XInternAtom(x, name, False)) != state->end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Waits until the compositor has stopped putting `w` in place: until 50 ms have gone by with no
// report of a move or resize of the window or of its frame, nor of a change of its properties
// (the frame's extents among them); at most 2 s. Read on a connection of its own, whose reports
// come only from here.
void WaitUntilPlaced(const std::string& display, Window w)
{
    const XErrorGuard errors; // the window may go meanwhile
    const XConnection connection(display);
    Display* x = connection;
    XSelectInput(x, w, StructureNotifyMask | PropertyChangeMask);
    if (const auto frame = XTree::TopLevel(x, w); frame && *frame != w)
        XSelectInput(x, *frame, StructureNotifyMask);
    XSync(x, False);
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
        if (!AwaitEvent(x, std::min(end, std::chrono::steady_clock::now() + 50ms)))
            return;
        while (XPending(x) > 0) {
            XEvent reported;
            XNextEvent(x, &reported);
        }
    }
}

bool HasKeyboardFocus(Display* x, Window w)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus && focus != PointerRoot && focus != DefaultRootWindow(x) && XTree::Inside(x, focus, w);
}

bool QtsOwn(const QString& line)
{
    static const QRegularExpression qt(QStringLiteral("^(qt\\.[\\w.]+: |Q[A-Z]\\w*(::\\w+)*[:(])"));
    return qt.match(line).hasMatch();
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

class WaylandDesktop : public ::testing::TestWithParam<const CompositorRow*> {
protected:
    void SetUp() override
    {
        if (const std::string why = Compositor::Unavailable(GetParam()->kind); !why.empty())
            GTEST_SKIP() << why;
        compositor = std::make_unique<Compositor>(Compositor::Options{.kind = GetParam()->kind, .logDir = OutputDir()});
    }

    // Starts the program as a session on this desktop starts it: with WAYLAND_DISPLAY, and with
    // DISPLAY naming XWayland if `withX11`; no platform named to Qt.
    std::unique_ptr<Process> Launch(bool withX11, const std::vector<std::string>& extraEnv = {}) const
    {
        Process::Options o;
        o.argv = {TROCELO_PATH};
        o.env = compositor->ProgramEnvironment(withX11, extraEnv);
        o.stdoutPath = OutputDir() + "/program.out";
        o.stderrPath = OutputDir() + "/program.err";
        return std::make_unique<Process>(o);
    }

    // The story window once the compositor has taken it, with where the program asked for it,
    // read as soon as it asked.
    static std::optional<std::pair<Window, QPoint>> StoryWindow(Display* x, pid_t program)
    {
        std::optional<Window> story;
        std::optional<QPoint> asked;
        const bool up = WaitUntil([&] {
            story = FindNamed(x, "FormTrocelo", program);
            if (story && !asked)
                asked = AskedPosition(x, *story);
            return story && asked && Managed(x, *story);
        }, 20s);
        if (!up) {
            ADD_FAILURE() << (!story ? "no story window on XWayland's display"
                              : !asked ? "the program asked no place for the story window"
                                       : "the compositor did not take the story window");
            return std::nullopt;
        }
        return std::make_pair(*story, *asked);
    }

    // The window's frame: what the compositor tells of it (its extents), or the X frame it put
    // the window in, less the shadow's margin.
    QRect Frame(Display* x, Window w) const
    {
        if (const auto extents = GetParam()->frames == CompositorRow::Frames::Told ? FrameExtents(x, w) : std::nullopt)
            return ClientRect(x, w).adjusted(-int((*extents)[0]), -int((*extents)[2]), int((*extents)[1]),
                                             int((*extents)[3]));
        const int margin = GetParam()->shadowMargin;
        return OuterRect(x, w).adjusted(margin, margin, -margin, -margin);
    }

    // Maximized: the state says so, and the window with its frame fills the screen but for the
    // shell's panel.
    void ExpectMaximized(Display* x, Window w) const
    {
        const QRect workArea(0, GetParam()->panelHeight, DisplayWidth(x, DefaultScreen(x)),
                             DisplayHeight(x, DefaultScreen(x)) - GetParam()->panelHeight);
        // weston 10 keeps its shadow's margin round a maximized window's X frame, weston 14 not.
        auto fills = [&] {
            return Frame(x, w) == workArea
                   || (GetParam()->frames == CompositorRow::Frames::InX && OuterRect(x, w) == workArea);
        };
        EXPECT_TRUE(WaitUntil([&] { return Maximized(x, w) && fills(); }, 20s))
            << "the story window is not maximized: its frame is at " << Describe(Frame(x, w)) << ", the window at "
            << Describe(ClientRect(x, w)) << (Maximized(x, w) ? ", maximized" : ", not maximized");
    }

    std::unique_ptr<Compositor> compositor;
};

std::string RowName(const ::testing::TestParamInfo<const CompositorRow*>& info)
{
    return std::string(Compositor::NameOf(info.param->kind));
}

} // namespace

// Both displays set, as on a Wayland desktop with XWayland: both windows are X11 windows on the
// XWayland display, of the program's class; the program asks there for the places it asks for on
// any X server, the splash has no frame, and the story window is maximized.
TEST_P(WaylandDesktop, WithBothDisplaysTheWindowsAreX11Windows)
{
    // Windows come and go while they are looked at.
    const XErrorGuard errors;
    const XConnection connection(compositor->XDisplay());
    Display* x = connection;
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    ASSERT_EQ(QRect(0, 0, screenWidth, screenHeight), QRect(0, 0, ScreenWidth, ScreenHeight));
    auto program = Launch(true);

    // The splash window lives only through the wait: catch it once the compositor has taken it,
    // and hold the program while it is looked at.
    const QRect centred((screenWidth - SplashWidth) / 2, (screenHeight - SplashHeight) / 2, SplashWidth, SplashHeight);
    bool splashSeen = false;
    std::optional<QPoint> splashAsked;
    std::optional<std::vector<unsigned long>> splashExtents;
    std::pair<std::string, std::string> splashClass;
    QRect splashClient, splashOuter;
    Window splashWindow = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!splashSeen && std::chrono::steady_clock::now() < deadline && program->Running()) {
        if (const auto splash = FindNamed(x, "SplashForm", program->Pid())) {
            program->Signal(SIGSTOP);
            if (Managed(x, *splash)) {
                splashSeen = true;
                splashAsked = AskedPosition(x, *splash);
                splashClass = XProperty::Class(x, *splash);
                // The compositor may still be putting it in place (kwin 6 moves its frame there
                // after it has mapped it): read once it has stopped.
                WaitUntilPlaced(compositor->XDisplay(), *splash);
                splashExtents = FrameExtents(x, *splash);
                splashClient = ClientRect(x, *splash);
                splashOuter = OuterRect(x, *splash);
                splashWindow = *splash;
            }
            program->Signal(SIGCONT);
        }
        if (!splashSeen)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(splashSeen) << "no splash window was shown on XWayland's display";
    // Drawn before the wait: the splash is shown only from its Update to its Hide, around the wait,
    // with no paint after it; so a window that holds the drawn splash while it is still shown was
    // drawn before the wait ended. Kept for a look.
    QImage splashShown;
    bool gone = false;
    const bool drawn = WaitUntil([&] {
        const QImage now = XGrab::Window(x, splashWindow);
        gone = now.isNull() && !splashShown.isNull();
        if (!now.isNull())
            splashShown = now;
        return Splash::Drawn(splashShown) || gone || !program->Running();
    }, 10s);
    splashShown.save(QString::fromStdString(OutputDir() + "/splash.png"), "PNG");
    EXPECT_TRUE(drawn && Splash::Drawn(splashShown)) << "the splash's window never held the drawn splash while it was "
                                                        "shown (see splash.png)";
    // And drawn as on any X server: the release's reference grab, pixel for pixel.
    const QImage reference = QImage(QStringLiteral(SPLASH_REFERENCE_PATH)).convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(reference.isNull()) << "no reference grab at " << SPLASH_REFERENCE_PATH;
    if (!reference.isNull() && Splash::Drawn(splashShown)) {
        int differing = 0;
        for (int py = 0; py < std::min(reference.height(), splashShown.height()); ++py)
            for (int px = 0; px < std::min(reference.width(), splashShown.width()); ++px)
                differing += reference.pixel(px, py) != splashShown.pixel(px, py);
        EXPECT_EQ(splashShown.size(), reference.size());
        EXPECT_EQ(differing, 0) << "pixels differ from the reference grab " << SPLASH_REFERENCE_PATH << " (see splash.png)";
    }
    ASSERT_TRUE(splashAsked) << "the program asked no place for the splash";
    EXPECT_EQ(*splashAsked, centred.topLeft()) << "centred on the whole screen";
    EXPECT_EQ(splashClient.size(), centred.size());
    // Frameless: nothing of the compositor's around it, in X (a frame window) or its own drawing
    // (which it tells as frame extents).
    const int margin = GetParam()->shadowMargin;
    EXPECT_EQ(splashOuter.adjusted(margin, margin, -margin, -margin), splashClient)
        << "the splash is in a frame of " << Describe(splashOuter);
    if (splashExtents && GetParam()->frames == CompositorRow::Frames::Told) {
        EXPECT_EQ(*splashExtents, std::vector<unsigned long>(4, 0)) << "the splash has a frame";
    }
    EXPECT_EQ(splashClass, std::make_pair(std::string("trocelo"), std::string("trocelo")));

    const auto story = StoryWindow(x, program->Pid());
    ASSERT_TRUE(story);
    const auto [window, asked] = *story;
    // The compositor tells no frame before the map: the outer bounds' corner is asked for, or,
    // where it has drawn its frame in X and put the window in it before the program asked, the
    // client area's place inside those bounds.
    const QPoint corner(-1, 207);
    if (asked != corner) {
        Window root = 0;
        int inFrameX = 0, inFrameY = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        ASSERT_TRUE(XGetGeometry(x, window, &root, &inFrameX, &inFrameY, &w, &h, &border, &depth));
        EXPECT_EQ(asked - QPoint(inFrameX, inFrameY), corner)
            << "asked " << asked.x() << "," << asked.y() << " with the client at " << inFrameX << "," << inFrameY
            << " in its frame";
    }
    EXPECT_EQ(XProperty::Class(x, window), std::make_pair(std::string("trocelo"), std::string("trocelo")));

    // What it shows, kept for a look once two grabs in a row agree.
    auto keepWhatShows = [&] {
        QImage shown, before;
        WaitUntil([&] {
            before = shown;
            shown = XGrab::Window(x, window);
            return !shown.isNull() && shown == before;
        }, 10s);
        shown.save(QString::fromStdString(OutputDir() + "/story.png"), "PNG");
    };
    if (GetParam()->noMaximizing && compositor->MajorVersion() < GetParam()->maximizingFrom) {
        keepWhatShows();
        GTEST_SKIP() << GetParam()->noMaximizing;
    }
    ExpectMaximized(x, window);
    keepWhatShows();
}

// F, typed on the keyboard, ends the program from the story window on XWayland, with exit code 0.
TEST_P(WaylandDesktop, WithBothDisplaysFEndsTheProgram)
{
    if (GetParam()->noKeyboard)
        GTEST_SKIP() << GetParam()->noKeyboard;
    const XErrorGuard errors;
    const XConnection connection(compositor->XDisplay());
    Display* x = connection;
    auto program = Launch(true);
    const auto story = StoryWindow(x, program->Pid());
    ASSERT_TRUE(story);
    const Window window = story->first;
    ASSERT_NO_FATAL_FAILURE(ExpectMaximized(x, window));
    ASSERT_TRUE(WaitUntil([&] { return HasKeyboardFocus(x, window); }, 20s)) << "the story window has no focus";

    const KeyCode f = XKeysymToKeycode(x, XK_f);
    ASSERT_NE(f, 0);
    XTestFakeKeyEvent(x, f, True, CurrentTime);
    XTestFakeKeyEvent(x, f, False, CurrentTime);
    XSync(x, False);
    const auto status = program->Wait(20s);
    ASSERT_TRUE(status) << "F did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// Wayland alone: the program runs there, shows both windows (seen in the protocol it speaks),
// names the desktop entry they belong to as their app id, says nothing of its own on standard
// error, and ends on SIGTERM.
TEST_P(WaylandDesktop, WaylandAloneShowsBothWindowsAndEndsOnSigterm)
{
    auto program = Launch(false, {"WAYLAND_DEBUG=client"});
    // Up and serving events once the story window has asked to be maximized and the program's
    // loop has acknowledged a configuration the compositor sent after that.
    QString errors;
    auto serving = [&] {
        const qsizetype maximized = errors.indexOf(QStringLiteral(".set_maximized("));
        return errors.contains(QStringLiteral("set_title(\"FormTrocelo\")")) && maximized >= 0
               && errors.indexOf(QStringLiteral(".ack_configure("), maximized) >= 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && program->Running()) {
        errors = QString::fromStdString(ProgramErrors());
        if (serving())
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(program->Running()) << "the program ended on its own:\n" << errors.toStdString();
    ASSERT_TRUE(serving()) << "the story window never took a configuration:\n" << errors.toStdString();
    program->Signal(SIGTERM);
    const auto status = program->Wait(10s);
    ASSERT_TRUE(status) << "the program did not end on SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);

    errors = QString::fromStdString(ProgramErrors());
    EXPECT_TRUE(errors.contains(QStringLiteral("set_title(\"SplashForm\")"))) << "no splash window was shown";
    EXPECT_TRUE(errors.contains(QStringLiteral("set_title(\"FormTrocelo\")"))) << "no story window was shown";
    EXPECT_LT(errors.indexOf(QStringLiteral("set_title(\"SplashForm\")")),
              errors.indexOf(QStringLiteral("set_title(\"FormTrocelo\")")));
    // Both windows belong to the installed desktop entry: each top-level's app id is its name, and
    // no other app id is ever set. (libwayland names an object interface@id, from 1.23 on
    // interface#id.)
    static const QRegularExpression appIdLine(QStringLiteral("xdg_toplevel[@#]\\d+\\.set_app_id\\(\"([^\"]*)\"\\)"));
    std::vector<std::string> appIds;
    for (auto it = appIdLine.globalMatch(errors); it.hasNext();)
        appIds.push_back(it.next().captured(1).toStdString());
    EXPECT_EQ(appIds, std::vector<std::string>(2, TROCELO_APP_ID))
        << "the windows' app ids are not " << TROCELO_APP_ID << ":\n"
        << errors.toStdString();
    // The protocol's own lines start with a time stamp; all else must be Qt's.
    QStringList others;
    for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'[') && !QtsOwn(line))
            others << line;
    EXPECT_TRUE(others.isEmpty()) << others.join(u'\n').toStdString();
}

namespace {
std::vector<const CompositorRow*> Rows()
{
    std::vector<const CompositorRow*> rows;
    for (const CompositorRow& row : Compositors)
        rows.push_back(&row);
    return rows;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandDesktop, ::testing::ValuesIn(Rows()), RowName);
