// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The private desktop itself: when XSession hands it over, the window manager asked for manages
// the screen and the screen is as asked; the processes started on it end with all they started.
#include "XErrorGuard.h"
#include "XProperty.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Connection {
    Display* x;
    explicit Connection(const std::string& name) : x(XOpenDisplay(name.c_str())) {}
    ~Connection()
    {
        if (x)
            XCloseDisplay(x);
    }
};

// Whether someone holds the root's substructure redirection, which only the window manager
// may: asking for it then fails with BadAccess.
bool RootIsRedirected(Display* x)
{
    const XErrorGuard errors;
    XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask);
    XSync(x, False);
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    XSync(x, False);
    return errors.LastError() == BadAccess;
}

std::string ManagerName(Display* x)
{
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const unsigned long window = XProperty::Single(x, DefaultRootWindow(x), check, XA_WINDOW);
    if (!window)
        return "";
    return XProperty::Text(x, window, XInternAtom(x, "_NET_WM_NAME", False), XInternAtom(x, "UTF8_STRING", False))
        .value_or("");
}

struct ManagerCase {
    WindowManager windowManager;
    const char* checkName; // the name on its EWMH check window, up to its version (icewm adds it)
};

class Managing : public ::testing::TestWithParam<ManagerCase> {};

} // namespace

// Checked at once, with nothing waited for: a program started now meets a managed screen.
TEST_P(Managing, WhenTheDesktopIsHandedOver)
{
    XSession::Options options;
    options.windowManager = GetParam().windowManager;
    const XSession desktop(options);
    Connection c(desktop.DisplayName());
    ASSERT_TRUE(c.x);
    EXPECT_TRUE(RootIsRedirected(c.x)) << "no window manager holds the root yet";
    const std::string name = ManagerName(c.x);
    EXPECT_TRUE(name == GetParam().checkName || name.starts_with(GetParam().checkName + std::string(" "))) << name;
    const auto supported = XProperty::Items(c.x, DefaultRootWindow(c.x), XInternAtom(c.x, "_NET_SUPPORTED", False),
                                            XA_ATOM);
    EXPECT_TRUE(supported && supported->size() > 10) << "_NET_SUPPORTED not (yet) told";

    // The window manager leaves the desktop's accessibility bus to the session: a bus it named
    // on the root would be the one every program there registers with, out of a reader's reach.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(XProperty::Text(c.x, DefaultRootWindow(c.x), XInternAtom(c.x, "AT_SPI_BUS", False), AnyPropertyType))
        << "the window manager started an accessibility bus of its own";
}

INSTANTIATE_TEST_SUITE_P(Each, Managing,
                         ::testing::Values(ManagerCase{WindowManager::Openbox, "Openbox"},
                                           ManagerCase{WindowManager::Xfwm4, "Xfwm4"},
                                           ManagerCase{WindowManager::Fluxbox, "Fluxbox"},
                                           ManagerCase{WindowManager::Icewm, "IceWM"}),
                         [](const auto& info) { return std::string(NameOf(info.param.windowManager)); });

namespace {

// The frame the window manager puts round a plain titled window, as it tells it
// (_NET_FRAME_EXTENTS: left, right, top, bottom); empty if it told none within 10 s.
std::vector<unsigned long> FrameOfAPlainWindow(const XSession& desktop)
{
    Connection c(desktop.DisplayName());
    if (!c.x)
        return {};
    const Window window = XCreateSimpleWindow(c.x, DefaultRootWindow(c.x), 100, 100, 300, 200, 0, 0, 0);
    XStoreName(c.x, window, "Trocelo em vandrim");
    XMapWindow(c.x, window);
    XSync(c.x, False);
    const Atom extents = XInternAtom(c.x, "_NET_FRAME_EXTENTS", False);
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (const auto items = XProperty::Items(c.x, window, extents, XA_CARDINAL); items && items->size() == 4)
            return *items;
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

// The face fontconfig gives for `pattern` under the given configuration file (empty: the
// machine's own).
std::string FaceFor(const std::string& pattern, const std::string& fontconfigFile)
{
    const std::string out = std::filesystem::temp_directory_path() / ("trocelo-fc-" + std::to_string(getpid()));
    Process::Options o;
    o.argv = {"fc-match", "--format=%{family[0]}", pattern};
    o.env = EnvironmentWithout({"FONTCONFIG_FILE"});
    if (!fontconfigFile.empty())
        o.env.push_back("FONTCONFIG_FILE=" + fontconfigFile);
    o.stdoutPath = out;
    Process p(o);
    p.Wait(10s);
    std::string face;
    std::getline(std::ifstream(out), face);
    std::filesystem::remove(out);
    return face;
}

class Frames : public ::testing::TestWithParam<WindowManager> {};

// A fontconfig file for a machine whose "sans" is `face`: the machine's own rules, after one
// that turns only a request naming sans itself.
std::string MachineWhoseSansIs(const std::string& face)
{
    std::string name = face;
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string file =
        std::filesystem::temp_directory_path() / ("trocelo-sans-" + name + "-" + std::to_string(getpid()) + ".conf");
    std::string config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                         "<fontconfig>\n";
    for (const char* generic : {"sans", "sans-serif"})
        config += std::string("  <match target=\"pattern\"><test qual=\"first\" name=\"family\"><string>") + generic
                  + "</string></test><edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>"
                  + face + "</string></edit></match>\n";
    config += "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n";
    std::ofstream(file) << config;
    return file;
}

} // namespace

// Machines prefer other faces for "sans": DejaVu Sans on a bare Debian, Noto Sans once a
// desktop's fonts are in. Here, beside this machine's own, two whose sans gives openbox's
// usual theme title bars of different heights (Cantarell and Leckerli One, from the package
// list). The window manager draws its titles in the face its theme names, so its frame is the
// same on all three.
TEST_P(Frames, AreTheSameWhateverFaceTheMachineUsesForSans)
{
    struct Machine {
        std::string sans;  // empty: this machine's own fonts
        std::string fontconfigFile;
    };
    std::vector<Machine> machines = {{"", ""}};
    for (const char* face : {"Cantarell", "Leckerli One"}) {
        machines.push_back({face, MachineWhoseSansIs(face)});
        ASSERT_EQ(FaceFor("sans:bold", machines.back().fontconfigFile), face) << "the machine's sans is not " << face;
        ASSERT_EQ(FaceFor("DejaVu Sans:bold", machines.back().fontconfigFile), "DejaVu Sans");
    }
    std::vector<unsigned long> first;
    for (const Machine& machine : machines) {
        SCOPED_TRACE(machine.sans.empty() ? "this machine's fonts" : "sans is " + machine.sans);
        XSession::Options options;
        options.windowManager = GetParam();
        if (!machine.fontconfigFile.empty())
            options.managerEnvironment = {"FONTCONFIG_FILE=" + machine.fontconfigFile};
        std::vector<unsigned long> frame;
        {
            const XSession desktop(options);
            frame = FrameOfAPlainWindow(desktop);
        }
        if (!machine.fontconfigFile.empty())
            std::filesystem::remove(machine.fontconfigFile);
        ASSERT_EQ(frame.size(), 4u) << "no frame told for the window";
        if (first.empty())
            first = frame;
        EXPECT_EQ(frame, first) << "left, right, top, bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Frames,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Xfwm4, WindowManager::Fluxbox,
                                           WindowManager::Icewm),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST(Desktop, BareServerHasNoManagerAndTheScreenAsAsked)
{
    for (const int depth : {24, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        XSession::Options options;
        options.windowManager = WindowManager::Bare;
        options.width = 800;
        options.height = 600;
        options.depth = depth;
        const XSession desktop(options);
        Connection c(desktop.DisplayName());
        ASSERT_TRUE(c.x);
        EXPECT_FALSE(RootIsRedirected(c.x));
        EXPECT_EQ(DefaultDepth(c.x, 0), depth);
        EXPECT_EQ(DisplayWidth(c.x, 0), 800);
        EXPECT_EQ(DisplayHeight(c.x, 0), 600);
    }
}

TEST(Desktop, ProgramsMeetThisDisplayAndNoOverrides)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    XSession::Options options;
    options.windowManager = WindowManager::Bare;
    const XSession desktop(options);
    const auto env = desktop.ProgramEnvironment({"EXTRA=1"});
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    auto count = [&](const std::string& prefix) {
        return std::count_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("DISPLAY=" + desktop.DisplayName()), 1);
    EXPECT_EQ(count("DISPLAY="), 1);
    EXPECT_EQ(count("QT_"), 0);
    EXPECT_EQ(count("WAYLAND_DISPLAY="), 0);
    EXPECT_EQ(count("EXTRA=1"), 1);
}

// A compositor's XWayland: the programs meet its display and its cookie, and nothing of Wayland;
// this process's own connections are let in while it runs, and its XAUTHORITY is given back after.
TEST(Desktop, UnderACompositorProgramsMeetItsXWayland)
{
    if (const std::string why = Compositor::Unavailable(CompositorKind::Mutter); !why.empty())
        GTEST_SKIP() << why;
    setenv("XAUTHORITY", "/nonexistent/authority", 1);
    {
        XSession::Options options;
        options.windowManager = WindowManager::MutterWayland;
        XSession desktop(options);
        EXPECT_TRUE(desktop.OnXWayland());
        const auto env = desktop.ProgramEnvironment();
        auto values = [&](const std::string& name) {
            std::vector<std::string> found;
            for (const std::string& e : env)
                if (e.starts_with(name + "="))
                    found.push_back(e.substr(name.size() + 1));
            return found;
        };
        EXPECT_EQ(values("DISPLAY"), std::vector<std::string>{desktop.DisplayName()});
        const auto authority = values("XAUTHORITY");
        ASSERT_EQ(authority.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_regular_file(authority[0])) << authority[0];
        EXPECT_EQ(getenv("XAUTHORITY"), authority[0]);
        EXPECT_TRUE(values("WAYLAND_DISPLAY").empty());
        Connection c(desktop.DisplayName());
        EXPECT_TRUE(c.x) << "XWayland did not let this process in";

        // Its window manager is the compositor's, its monitors the compositor's outputs.
        EXPECT_THROW(desktop.ReplaceWindowManager(WindowManager::Openbox), std::invalid_argument);
        EXPECT_THROW(desktop.SetMonitors({{0, 0, 640, 1024, true}}), std::invalid_argument);
    }
    EXPECT_STREQ(getenv("XAUTHORITY"), "/nonexistent/authority");
    unsetenv("XAUTHORITY");
}

// What XWayland has no way to give is refused before anything starts, on both compositors' rows.
TEST(Desktop, UnderACompositorWhatXWaylandLacksIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(XSession::Options&)> ask;
    };
    const Case cases[] = {
        {"a depth of 16", [](XSession::Options& o) { o.depth = 16; }},
        {"a density of 120 dpi", [](XSession::Options& o) { o.dpi = 120; }},
        {"monitors", [](XSession::Options& o) { o.monitors = {{0, 0, 640, 1024, true}, {640, 0, 640, 1024, false}}; }},
        {"the window manager's environment", [](XSession::Options& o) { o.managerEnvironment = {"FONTCONFIG_FILE=x"}; }},
    };
    for (const WindowManager windowManager : {WindowManager::MutterWayland, WindowManager::KwinWayland})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(NameOf(windowManager)) + " with " + c.what);
            XSession::Options options;
            options.windowManager = windowManager;
            c.ask(options);
            EXPECT_THROW(XSession{options}, std::invalid_argument);
        }
}

TEST(Desktop, DensityOtherThan96IsToldAsXftDpi)
{
    XSession::Options options;
    options.windowManager = WindowManager::Bare;
    options.dpi = 192;
    const XSession desktop(options);
    Connection c(desktop.DisplayName());
    ASSERT_TRUE(c.x);
    const auto resources = XProperty::Text(c.x, DefaultRootWindow(c.x), XA_RESOURCE_MANAGER, XA_STRING);
    ASSERT_TRUE(resources);
    EXPECT_NE(resources->find("Xft.dpi:\t192"), std::string::npos) << *resources;
}

// A process's group goes with it: what it started in the background does not outlive it.
namespace {
// Whether a bus answers at a "unix:path=..." address: it takes a connection there.
bool BusAnswers(const std::string& address)
{
    const std::string prefix = "unix:path=";
    if (!address.starts_with(prefix))
        return false;
    const std::string path = address.substr(prefix.size(), address.find(',') - prefix.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    close(fd);
    return answered;
}
} // namespace

// As a user's session has them: the programs meet the session bus in their environment, and the
// accessibility bus is named on the root window, where Qt looks for it; both go with the desktop.
TEST(Desktop, SessionAndAccessibilityBusesAsADesktopStartsThem)
{
    std::string sessionBus, accessibilityBus;
    {
        XSession::Options options;
        options.windowManager = WindowManager::Bare;
        options.sessionBus = true;
        options.accessibilityBus = true;
        const XSession desktop(options);
        sessionBus = desktop.SessionBusAddress();
        EXPECT_TRUE(BusAnswers(sessionBus)) << sessionBus;
        const auto env = desktop.ProgramEnvironment();
        EXPECT_EQ(std::count(env.begin(), env.end(), "DBUS_SESSION_BUS_ADDRESS=" + sessionBus), 1);
        EXPECT_EQ(std::count_if(env.begin(), env.end(), [](const std::string& e) { return e.starts_with("DBUS_SESSION_BUS_ADDRESS="); }), 1);

        Connection c(desktop.DisplayName());
        ASSERT_TRUE(c.x);
        const auto named = XProperty::Text(c.x, DefaultRootWindow(c.x), XInternAtom(c.x, "AT_SPI_BUS", False), XA_STRING);
        ASSERT_TRUE(named) << "no AT_SPI_BUS on the root window";
        accessibilityBus = *named;
        EXPECT_TRUE(BusAnswers(accessibilityBus)) << accessibilityBus;
    }
    EXPECT_FALSE(BusAnswers(sessionBus)) << "the session bus outlived its desktop";
    EXPECT_FALSE(BusAnswers(accessibilityBus)) << "the accessibility bus outlived its desktop";
}

// Without being asked for, a desktop has no bus of its own.
TEST(Desktop, NoBusUnlessAskedFor)
{
    XSession::Options options;
    options.windowManager = WindowManager::Bare;
    const XSession desktop(options);
    EXPECT_TRUE(desktop.SessionBusAddress().empty());
    Connection c(desktop.DisplayName());
    ASSERT_TRUE(c.x);
    EXPECT_FALSE(XProperty::Text(c.x, DefaultRootWindow(c.x), XInternAtom(c.x, "AT_SPI_BUS", False), XA_STRING));
}

TEST(ProcessTest, StopEndsWhatTheProcessStarted)
{
    const std::string file = std::filesystem::temp_directory_path() / ("trocelo-support-" + std::to_string(getpid()));
    Process::Options o;
    o.argv = {"sh", "-c", "sleep 600 & echo $! >" + file + "; echo out; echo err >&2; wait"};
    o.env = EnvironmentWithout({});
    o.stdoutPath = o.stderrPath = file + ".log";
    pid_t sleeper = 0;
    {
        Process p(o);
        for (int i = 0; i < 200 && sleeper == 0; ++i) {
            std::ifstream(file) >> sleeper;
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_GT(sleeper, 0);
        EXPECT_TRUE(p.Running());
        p.Stop();
        EXPECT_FALSE(p.Running());
        EXPECT_GT(p.PeakRssKib(), 0);
    }
    // Ended: gone, or a zombie waiting for whoever inherited it to reap it.
    auto ended = [&] {
        std::string stat;
        std::getline(std::ifstream("/proc/" + std::to_string(sleeper) + "/stat"), stat);
        const auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
    };
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = ended();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the shell's sleep " << sleeper << " outlived it";
    // Both streams into one file, neither over the other.
    std::stringstream log;
    log << std::ifstream(file + ".log").rdbuf();
    EXPECT_NE(log.str().find("out\n"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("err\n"), std::string::npos) << log.str();
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".log");
}

TEST(ProcessTest, ProgramIsFoundOnThePathOfItsEnvironment)
{
    EXPECT_EQ(FindProgram("sh", {"PATH=/nonexistent:/bin"}), "/bin/sh");
    EXPECT_EQ(FindProgram("/some/where"), "/some/where");
    EXPECT_EQ(FindProgram("no-such-program-here", {"PATH=/bin"}), "no-such-program-here");
}
