// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XSession.h"

#include "TextFile.h"
#include "XConnection.h"
#include "XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The face every window manager here draws its titles in, named: a frame's size follows its
// title font, and "sans" is whatever face the machine prefers (DejaVu Sans on a bare Debian,
// Noto Sans once a desktop's fonts are in). From fonts-dejavu-core in tools/debian-packages.
constexpr const char* TitleFace = "DejaVu Sans";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// openbox: Debian's configuration (its key and mouse bindings, which the tests use as a user
// does), with a theme section of our own: the Clearlooks theme, every font our named face.
std::vector<std::string> OpenboxSettings(const std::string& home)
{
    std::string rc = ReadFile("/etc/xdg/openbox/rc.xml");
    const auto from = rc.find("<theme>");
    const auto to = rc.find("</theme>");
    if (from == std::string::npos || to == std::string::npos || to < from)
        throw std::runtime_error("/etc/xdg/openbox/rc.xml has no theme section to replace");
    std::string theme = "<theme>\n  <name>Clearlooks</name>\n  <titleLayout>NLIMC</titleLayout>\n"
                        "  <keepBorder>yes</keepBorder>\n  <animateIconify>yes</animateIconify>\n";
    for (const char* place : {"ActiveWindow", "InactiveWindow", "MenuHeader", "MenuItem", "ActiveOnScreenDisplay",
                              "InactiveOnScreenDisplay"}) {
        theme += std::string("  <font place=\"") + place + "\"><name>" + TitleFace
                 + "</name><size>8</size><weight>bold</weight><slant>normal</slant></font>\n";
    }
    rc.replace(from, to + std::string_view("</theme>").size() - from, theme + "</theme>");
    WriteTextFile(home + "/.config/openbox/rc.xml", rc);
    return {OPENBOX_PATH, "--sm-disable", "--config-file", home + "/.config/openbox/rc.xml"};
}

// xfwm4: its settings come over a session bus (xfconf, which reads them from the home's
// channel file): a bus of its own, which ends with it. Its Default theme and our face; no
// compositing, so that what a grab of the root shows is what the windows drew.
std::vector<std::string> Xfwm4Settings(const std::string& home)
{
    WriteTextFile(home + "/.config/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml",
                  std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<channel name=\"xfwm4\" version=\"1.0\">\n"
                              "  <property name=\"general\" type=\"empty\">\n"
                              "    <property name=\"theme\" type=\"string\" value=\"Default\"/>\n"
                              "    <property name=\"title_font\" type=\"string\" value=\"")
                      + TitleFace + " Bold 9\"/>\n"
                                    "    <property name=\"use_compositing\" type=\"bool\" value=\"false\"/>\n"
                                    "  </property>\n"
                                    "</channel>\n");
    return {DBUS_RUN_SESSION_PATH, "--", XFWM4_PATH, "--compositor=off", "--sm-client-disable"};
}

// fluxbox: its Debian defaults and style, less what a test cannot use: the clock (the screen
// would change every second) and the style's wallpaper (its setter is not installed and says so
// in a window); the style's font overlaid by our face.
std::vector<std::string> FluxboxSettings(const std::string& home)
{
    WriteTextFile(home + "/.fluxbox/init", "session.configVersion: 13\n"
                                           "session.menuFile: /etc/X11/fluxbox/fluxbox-menu\n"
                                           "session.keyFile: /etc/X11/fluxbox/keys\n"
                                           "session.styleFile: /usr/share/fluxbox/styles/Squared_for_Debian\n"
                                           "session.styleOverlay: ~/.fluxbox/overlay\n"
                                           "session.screen0.toolbar.tools: prevworkspace, workspacename, nextworkspace, "
                                           "iconbar, systemtray\n");
    WriteTextFile(home + "/.fluxbox/overlay", std::string("background: none\n*font: ") + TitleFace + "-8\n");
    return {FLUXBOX_PATH, "-rc", home + "/.fluxbox/init"};
}

// icewm: its win95 theme, which fits the program's classic look; no task bar (its clock would
// change the screen every second, and it would keep a strip of the screen); our face in every
// font, in the file whose settings win over the theme's.
std::vector<std::string> IcewmSettings(const std::string& home)
{
    WriteTextFile(home + "/.icewm/preferences", "ShowTaskBar=0\n"
                                                "DesktopBackgroundImage=\"\"\n"
                                                "SupportSemitransparency=0\n");
    std::string fonts;
    for (const char* setting : {"TitleFontNameXft", "MenuFontNameXft", "StatusFontNameXft", "QuickSwitchFontNameXft",
                                "ToolTipFontNameXft", "ListBoxFontNameXft", "NormalButtonFontNameXft",
                                "ActiveButtonFontNameXft", "MinimizedWindowFontNameXft"})
        fonts += std::string(setting) + "=\"" + TitleFace + ":size=9:bold\"\n";
    WriteTextFile(home + "/.icewm/prefoverride", fonts);
    return {ICEWM_PATH, "--config=" + home + "/.icewm/preferences", "--theme=win95/default.theme"};
}

// mutter: GNOME's window manager, as a GNOME session on X11 runs it, compositing, in GNOME's
// default theme. Its settings come from GSettings, here from a key file in the desktop's home
// (no dconf to start, nothing of the user's), on a session bus of its own.
std::vector<std::string> MutterSettings(const std::string& home)
{
    WriteTextFile(home + "/.config/glib-2.0/settings/keyfile", std::string("[org/gnome/desktop/wm/preferences]\n"
                                                                           "titlebar-uses-system-font=false\n"
                                                                           "titlebar-font='")
                                                                   + TitleFace + " Bold 9'\n");
    return {ENV_PATH, "GSETTINGS_BACKEND=keyfile", DBUS_RUN_SESSION_PATH, "--", MUTTER_PATH, "--x11", "--replace",
            "--sm-disable"};
}

// kwin: KDE Plasma's window manager on X11, compositing (OpenGL, in software here), with its
// Breeze decoration, on a session bus of its own; its title font our face.
std::vector<std::string> KwinSettings(const std::string& home)
{
    // No tiling by dragging to a screen edge: a drag that a busy machine delivers in jumps would
    // otherwise tile the window where a user's drag would have moved it.
    WriteTextFile(home + "/.config/kwinrc", "[org.kde.kdecoration2]\n"
                                            "library=org.kde.breeze\n"
                                            "theme=Breeze\n"
                                            "[Windows]\n"
                                            "ElectricBorderMaximize=false\n"
                                            "ElectricBorderTiling=false\n");
    WriteTextFile(home + "/.config/kdeglobals", std::string("[WM]\nactiveFont=") + TitleFace + ",9,-1,5,75,0,0,0,0,0\n");
    return {DBUS_RUN_SESSION_PATH, "--", KWIN_X11_PATH, "--replace"};
}

// i3: a tiling window manager, as its users run it: each window tiled, but for the ones that
// say they float (a splash, a dialog, a window of one fixed size); no bar.
std::vector<std::string> I3Settings(const std::string& home)
{
    // The first line says the file is in the format of i3 4 (else i3 converts it from 3's, and
    // adds a bar with a clock).
    WriteTextFile(home + "/.config/i3/config",
                  std::string("# i3 config file (v4)\nfont pango:") + TitleFace + " 8\nfloating_modifier Mod1\n");
    return {I3_PATH, "-c", home + "/.config/i3/config"};
}

// Each window manager a desktop can run. To add one: a value in WindowManager, a row here, and
// its settings function, which writes its configuration and theme (with TitleFace) into the
// desktop's home and returns its command line; or, for a Wayland compositor's X window manager,
// the compositor, which starts the X server (XWayland) and manages it itself.
struct Manager {
    WindowManager id;
    std::string_view name;
    // ICCCM: it owns the screen's WM_S0 selection while it manages the screen (fluxbox does not).
    bool ownsSelection;
    std::vector<std::string> (*settings)(const std::string& home);
    std::optional<CompositorKind> compositor = std::nullopt;
};

constexpr Manager Managers[] = {
    {WindowManager::Openbox, "openbox", true, OpenboxSettings},
    {WindowManager::Xfwm4, "xfwm4", true, Xfwm4Settings},
    {WindowManager::Fluxbox, "fluxbox", false, FluxboxSettings},
    {WindowManager::Icewm, "icewm", true, IcewmSettings},
    {WindowManager::Mutter, "mutter", true, MutterSettings},
    {WindowManager::Kwin, "kwin", true, KwinSettings},
    {WindowManager::I3, "i3", true, I3Settings},
    {WindowManager::Bare, "none", false, nullptr},
    {WindowManager::MutterWayland, "mutter-wayland", true, nullptr, CompositorKind::Mutter},
    {WindowManager::KwinWayland, "kwin-wayland", true, nullptr, CompositorKind::Kwin},
};

const Manager& ManagerOf(WindowManager id)
{
    for (const auto& m : Managers)
        if (m.id == id)
            return m;
    throw std::invalid_argument("unknown window manager");
}

} // namespace

std::string_view NameOf(WindowManager windowManager) { return ManagerOf(windowManager).name; }

std::optional<WindowManager> WindowManagerNamed(std::string_view name)
{
    for (const auto& m : Managers)
        if (m.name == name)
            return m.id;
    return std::nullopt;
}

WindowManager DefaultWindowManager()
{
    const char* named = std::getenv("TROCELO_DESKTOP_WM");
    if (!named || !*named)
        return WindowManager::Openbox;
    if (const auto m = WindowManagerNamed(named))
        return *m;
    std::string known;
    for (const auto& m : Managers)
        known += (known.empty() ? "" : ", ") + std::string(m.name);
    throw std::invalid_argument(std::string("TROCELO_DESKTOP_WM names no window manager we know: ") + named + " ("
                                + known + ")");
}

XSession::XSession(Options options)
    : options_(std::move(options))
{
    char folder[] = "/tmp/trocelo-desktop-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot make a folder for the window manager");
    home_ = folder;
    // XWayland has one depth and density, and the compositor's outputs for monitors; the
    // compositor takes the fonts it finds.
    if (ManagerOf(options_.windowManager).compositor) {
        const std::string name(NameOf(options_.windowManager));
        std::string refused;
        if (options_.depth != 24)
            refused = "a depth of " + std::to_string(options_.depth);
        else if (options_.dpi != 96)
            refused = "a density of " + std::to_string(options_.dpi) + " dpi";
        else if (!options_.monitors.empty())
            refused = "monitors of its own";
        else if (!options_.managerEnvironment.empty())
            refused = "an environment of its own for the window manager";
        if (!refused.empty()) {
            std::filesystem::remove_all(home_);
            throw std::invalid_argument("a desktop under " + name + " (XWayland) cannot have " + refused);
        }
    }
    try {
        StartServer();
        ApplyMonitors();
        if (options_.sessionBus || options_.accessibilityBus)
            StartSessionBus();
        StartWindowManager();
        if (options_.accessibilityBus)
            StartAccessibilityBus();
    } catch (...) {
        accessibilityBus_.reset();
        sessionBus_.reset();
        windowManager_.reset();
        server_.reset();
        compositor_.reset();
        std::filesystem::remove_all(home_);
        throw;
    }
}

XSession::~XSession()
{
    // The server first: a window manager ends as soon as its connection goes (fluxbox takes no
    // notice of SIGTERM until the server sends it something).
    server_.reset();
    windowManager_.reset();
    accessibilityBus_.reset();
    sessionBus_.reset();
    compositor_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::string XSession::LogPath(const std::string& name) const
{
    return options_.logDir.empty() ? "/dev/null" : options_.logDir + "/" + name;
}

void XSession::StartServer()
{
    if (const auto kind = ManagerOf(options_.windowManager).compositor) {
        compositor_ = std::make_unique<Compositor>(Compositor::Options{
            .kind = *kind, .width = options_.width, .height = options_.height, .logDir = options_.logDir});
        displayName_ = compositor_->XDisplay();
        return;
    }
    const std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x"
                               + std::to_string(options_.depth);
    // Display numbers well above the ones people and scripts name by habit (:0, :1, :99), so
    // that no stray client of someone else's finds this server; the server's lock decides which
    // of them is free, and -displayfd tells when it is ready.
    for (int attempt = 0; attempt < 40 && displayName_.empty(); ++attempt) {
        const int candidate = 300 + int((unsigned(getpid()) * 31u + unsigned(attempt) * 977u) % 30000u);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        Process::Options o;
        o.argv = {XVFB_PATH, ":" + std::to_string(candidate), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  screen, "-dpi", std::to_string(options_.dpi), "-nolisten", "tcp", "-noreset"};
        o.env = EnvironmentWithout({});
        o.stdoutPath = o.stderrPath = LogPath("xvfb.log");
        o.keepFd = fds[1];
        server_ = std::make_unique<Process>(o);
        close(fds[1]);

        // The server writes its display number and a newline once it is ready for clients (the
        // newline must be read too: a server whose pipe closes before it is written ends); it
        // ends at once if the number is taken.
        std::string number;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                if (!server_->Running())
                    break;
                continue;
            }
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            server_.reset();
            continue;
        }
        number.erase(number.find('\n'));
        displayName_ = ":" + number;
    }
    if (displayName_.empty())
        throw std::runtime_error("could not start Xvfb (see " + LogPath("xvfb.log") + ")");
}

void XSession::StartWindowManager()
{
    const XConnection connection(displayName_);
    Display* x = connection;

    if (options_.dpi != 96 && !windowManager_) {
        // Qt and the window managers take the density of fonts from the Xft.dpi resource; the
        // property stays on the root when this connection closes (the server runs -noreset).
        const std::string resources = "Xft.dpi:\t" + std::to_string(options_.dpi) + "\n";
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSync(x, False);
    }

    const Manager& manager = ManagerOf(options_.windowManager);
    if (manager.settings) {
        Process::Options o;
        o.argv = manager.settings(home_);
        // A home of its own: none of the user's settings, and nothing written into theirs. No
        // accessibility bridge: xfwm4's would start an AT-SPI bus of its own and name it on the
        // root window, where the programs on this desktop would then look for theirs.
        std::filesystem::create_directories(home_ + "/run");
        std::filesystem::permissions(home_ + "/run", std::filesystem::perms::owner_all);
        o.env = EnvironmentWithout(
            {"DISPLAY", "WAYLAND_DISPLAY", "HOME", "XDG_*", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"});
        for (std::string e : {"DISPLAY=" + displayName_, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config",
                              "XDG_CACHE_HOME=" + home_ + "/.cache", "XDG_DATA_HOME=" + home_ + "/.local/share",
                              "XDG_RUNTIME_DIR=" + home_ + "/run", std::string("NO_AT_BRIDGE=1")})
            o.env.push_back(e);
        o.env.insert(o.env.end(), options_.managerEnvironment.begin(), options_.managerEnvironment.end());
        o.stdoutPath = o.stderrPath = LogPath(std::string(manager.name) + ".log");
        windowManager_ = std::make_unique<Process>(o);
        WaitUntilManaged(x);
    } else if (compositor_) {
        WaitUntilManaged(x);
    }

    // The first key typed through XTEST switches the server's keyboard to the XTEST device; the
    // window manager then takes its key bindings anew, and a chord typed meanwhile (Alt+F4) would
    // reach the program instead. Type a harmless key now, before any program runs.
    if (const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L)) {
        XTestFakeKeyEvent(x, shift, True, CurrentTime);
        XTestFakeKeyEvent(x, shift, False, CurrentTime);
    }
    XSync(x, False);
}

namespace {
// Reads what a child writes to the read end of `pipe` up to its first newline, within `bound`;
// empty if it ends or the time runs out first.
std::string FirstLine(int pipe, Process& child, std::chrono::milliseconds bound)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + bound;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{pipe, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (!child.Running())
                break;
            continue;
        }
        char buffer[256];
        const ssize_t n = read(pipe, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    const auto newline = text.find('\n');
    return newline == std::string::npos ? std::string() : text.substr(0, newline);
}
} // namespace

void XSession::StartSessionBus()
{
    // Debian's session configuration, on a socket in this desktop's runtime folder; the bus
    // prints its address once it takes connections.
    const std::string run = home_ + "/run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    Process::Options o;
    o.argv = {DBUS_DAEMON_PATH, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + run + "/bus",
              "--print-address=" + std::to_string(fds[1])};
    o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_RUNTIME_DIR"});
    for (std::string e : {"DISPLAY=" + displayName_, "HOME=" + home_, "XDG_RUNTIME_DIR=" + run})
        o.env.push_back(e);
    o.stdoutPath = o.stderrPath = LogPath("session-bus.log");
    o.keepFd = fds[1];
    sessionBus_ = std::make_unique<Process>(o);
    close(fds[1]);
    sessionBusAddress_ = FirstLine(fds[0], *sessionBus_, 20s);
    close(fds[0]);
    if (sessionBusAddress_.empty())
        throw std::runtime_error("could not start a session bus (see " + LogPath("session-bus.log") + ")");
}

void XSession::StartAccessibilityBus()
{
    Process::Options o;
    o.argv = {AT_SPI_BUS_LAUNCHER_PATH, "--launch-immediately"};
    o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_*"});
    for (std::string e : {"DISPLAY=" + displayName_, "DBUS_SESSION_BUS_ADDRESS=" + sessionBusAddress_,
                          "HOME=" + home_, "XDG_RUNTIME_DIR=" + home_ + "/run", "XDG_CONFIG_HOME=" + home_ + "/.config",
                          "XDG_CACHE_HOME=" + home_ + "/.cache", "XDG_DATA_HOME=" + home_ + "/.local/share"})
        o.env.push_back(e);
    o.stdoutPath = o.stderrPath = LogPath("accessibility-bus.log");
    accessibilityBus_ = std::make_unique<Process>(o);

    // Up once it has named its bus on the root window, where a program on this display looks.
    const XConnection connection(displayName_);
    Display* x = connection;
    const Atom busAtom = XInternAtom(x, "AT_SPI_BUS", False);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!XProperty::Text(x, DefaultRootWindow(x), busAtom, XA_STRING)) {
        if (!accessibilityBus_->Running() || std::chrono::steady_clock::now() > end)
            throw std::runtime_error("the accessibility bus did not come up on " + displayName_ + " (see "
                                     + LogPath("accessibility-bus.log") + ")");
        std::this_thread::sleep_for(10ms);
    }
}

void XSession::ApplyMonitors()
{
    auto xrandr = [&](std::vector<std::string> arguments) {
        Process::Options o;
        o.argv = {XRANDR_PATH};
        o.argv.insert(o.argv.end(), arguments.begin(), arguments.end());
        o.env = EnvironmentWithout({"DISPLAY"});
        o.env.push_back("DISPLAY=" + displayName_);
        o.stdoutPath = o.stderrPath = LogPath("xrandr.log");
        Process run(o);
        const auto status = run.Wait(10s);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            throw std::runtime_error("xrandr " + arguments.front() + " failed (see " + LogPath("xrandr.log") + ")");
    };
    for (const std::string& name : monitorNames_)
        xrandr({"--delmonitor", name});
    monitorNames_.clear();
    for (size_t i = 0; i < options_.monitors.size(); ++i) {
        const Monitor& m = options_.monitors[i];
        const std::string name = "trocelo" + std::to_string(i);
        // Millimetres for the screen's density; the first monitor takes Xvfb's one output, so
        // that the server's own monitor for the whole screen goes.
        auto mm = [&](int pixels) { return std::to_string(pixels * 254 / (10 * options_.dpi)); };
        const std::string geometry = std::to_string(m.width) + "/" + mm(m.width) + "x" + std::to_string(m.height) + "/"
                                     + mm(m.height) + "+" + std::to_string(m.x) + "+" + std::to_string(m.y);
        xrandr({"--setmonitor", (m.primary ? "*" : "") + name, geometry, i == 0 ? "screen" : "none"});
        monitorNames_.push_back(name);
    }
}

void XSession::SetMonitors(const std::vector<Monitor>& monitors)
{
    if (compositor_)
        throw std::invalid_argument("the monitors of " + std::string(NameOf(options_.windowManager))
                                    + " are its outputs: XWayland takes no monitors of RandR's");
    options_.monitors = monitors;
    // The window manager reads the monitors when it starts: it goes first, and comes back.
    windowManager_.reset();
    ApplyMonitors();
    StartWindowManager();
}

void XSession::ReplaceWindowManager(WindowManager windowManager)
{
    if (compositor_ || ManagerOf(windowManager).compositor)
        throw std::invalid_argument("a compositor's X window manager is the compositor's own: "
                                    + std::string(NameOf(options_.windowManager)) + " cannot give way to "
                                    + std::string(NameOf(windowManager)));
    // Ended at once, as a window manager that is killed ends: the X server puts the windows it
    // managed back on the root, mapped, and the next takes them. One that ends on its own terms
    // puts them back on its own: fluxbox, told to end, did so now and then here in a way that
    // left the story window to no window manager.
    if (windowManager_)
        windowManager_->Signal(SIGKILL);
    windowManager_.reset();
    options_.windowManager = windowManager;
    StartWindowManager();
}

void XSession::WaitUntilManaged(Display* x)
{
    const Manager& manager = ManagerOf(options_.windowManager);
    const Window root = DefaultRootWindow(x);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(x, "_NET_SUPPORTED", False);
    const Atom selection = XInternAtom(x, "WM_S0", False);
    // Managing: it has taken the screen (the WM_S0 selection, where it takes one) and told what
    // it supports (EWMH: a check window that names itself, and the list a program reads when it
    // starts). Each of the three does both only once it has the root's redirection.
    auto managing = [&] {
        if (manager.ownsSelection && XGetSelectionOwner(x, selection) == None)
            return false;
        const unsigned long window = XProperty::Single(x, root, check, XA_WINDOW);
        if (!window || XProperty::Single(x, window, check, XA_WINDOW) != window)
            return false;
        const auto atoms = XProperty::Items(x, root, supported, XA_ATOM);
        return atoms && !atoms->empty();
    };
    const auto end = std::chrono::steady_clock::now() + 30s;
    auto checkAlive = [&] {
        const bool running = compositor_ ? compositor_->Running() : windowManager_->Running();
        if (!running || std::chrono::steady_clock::now() > end)
            throw std::runtime_error(std::string(manager.name) + " did not come to manage " + displayName_ + " (see "
                                     + (compositor_ ? compositor_->LogPath()
                                                    : LogPath(std::string(manager.name) + ".log"))
                                     + ")");
    };
    while (!managing()) {
        checkAlive();
        std::this_thread::sleep_for(20ms);
    }

    // And it takes a window mapped now: openbox tells all that before it has finished starting,
    // and a window mapped in the first few tens of milliseconds after stays unmanaged, with no
    // frame, for good. Probe windows, one after another, until one is taken (ICCCM: the window
    // manager sets its WM_STATE), and let it go again.
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const Atom clients = XInternAtom(x, "_NET_CLIENT_LIST", False);
    for (bool taken = false; !taken;) {
        checkAlive();
        const Window probe = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(x, probe);
        XSync(x, False);
        for (int attempt = 0; attempt < 25 && !taken; ++attempt) {
            taken = XProperty::Items(x, probe, wmState, wmState).has_value();
            if (!taken)
                std::this_thread::sleep_for(10ms);
        }
        XDestroyWindow(x, probe);
        XSync(x, False);
        // Gone from its list of windows before anything else is started.
        auto listed = [&] {
            const auto list = XProperty::Items(x, root, clients, XA_WINDOW);
            return list && std::find(list->begin(), list->end(), probe) != list->end();
        };
        for (int attempt = 0; attempt < 200 && taken && listed(); ++attempt)
            std::this_thread::sleep_for(10ms);
    }
}

std::vector<std::string> XSession::ProgramEnvironment(const std::vector<std::string>& extra) const
{
    auto env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_*", "XDG_SESSION_TYPE"});
    env.push_back("DISPLAY=" + displayName_);
    if (compositor_ && !compositor_->XAuthority().empty()) {
        std::erase_if(env, [](const std::string& e) { return e.starts_with("XAUTHORITY="); });
        env.push_back("XAUTHORITY=" + compositor_->XAuthority());
    }
    if (!sessionBusAddress_.empty()) {
        std::erase_if(env, [](const std::string& e) { return e.starts_with("DBUS_SESSION_BUS_ADDRESS="); });
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBusAddress_);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::unique_ptr<Process> XSession::Launch(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& extraEnv, const std::string& stdoutPath,
                                          const std::string& stderrPath) const
{
    Process::Options o;
    o.argv = argv;
    o.env = ProgramEnvironment(extraEnv);
    o.stdoutPath = stdoutPath;
    o.stderrPath = stderrPath;
    return std::make_unique<Process>(o);
}
