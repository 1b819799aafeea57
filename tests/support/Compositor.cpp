// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Compositor.h"

#include "TextFile.h"
#include "XConnection.h"
#include "XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// weston tells XWayland's display in its log; mutter and kwin start a command once Wayland and
// XWayland are up, with DISPLAY (and XAUTHORITY, where XWayland wants a cookie) set for it: that
// command writes both into a file in the folder, and the compositor is ready once it is there.
enum class Announces { InItsLog, ThroughItsCommand };

struct Place {
    std::string folder;
    std::string socket;
    int width;
    int height;
};

// Its desktop shell with no animations. Its panel stays: with none (panel-position=none) weston
// 10 maximizes no XWayland window.
std::vector<std::string> WestonCommand(const Place& place, const std::string& program, const std::string&)
{
    WriteTextFile(place.folder + "/weston.ini", "[shell]\n"
                                                "animation=none\n"
                                                "close-animation=none\n"
                                                "startup-animation=none\n");
    return {program,
            "--backend=headless-backend.so",
            "--xwayland",
            "--config=" + place.folder + "/weston.ini",
            "--socket=" + place.socket,
            "--width=" + std::to_string(place.width),
            "--height=" + std::to_string(place.height),
            "--idle-time=0",
            "--log=" + place.folder + "/weston.log"};
}

// As GNOME runs it, without the shell: its settings from a key file in its home (GSettings'
// keyfile backend; no dconf to start), on a session bus of its own.
std::vector<std::string> MutterCommand(const Place& place, const std::string& program, const std::string& ready)
{
    WriteTextFile(place.folder + "/.config/glib-2.0/settings/keyfile", "[org/gnome/desktop/wm/preferences]\n"
                                                                       "titlebar-uses-system-font=false\n"
                                                                       "titlebar-font='DejaVu Sans Bold 9'\n");
    return {DBUS_RUN_SESSION_PATH,
            "--",
            program,
            "--wayland",
            "--headless",
            "--virtual-monitor",
            std::to_string(place.width) + "x" + std::to_string(place.height),
            "--wayland-display=" + place.socket,
            "--",
            "/bin/sh",
            "-c",
            ready};
}

// As Plasma runs it, on a virtual output, with XWayland, its Breeze decoration, on a session bus of
// its own; nothing of a Plasma session it would look for (screen locker, global shortcuts,
// activities). Its one command is one string, which it splits itself.
std::vector<std::string> KwinCommand(const Place& place, const std::string& program, const std::string& ready)
{
    // No tiling by dragging to a screen edge: a drag that a busy machine delivers in jumps would
    // otherwise tile the window where a user's drag would have moved it.
    WriteTextFile(place.folder + "/.config/kwinrc", "[org.kde.kdecoration2]\n"
                                                    "library=org.kde.breeze\n"
                                                    "theme=Breeze\n"
                                                    "[Windows]\n"
                                                    "ElectricBorderMaximize=false\n"
                                                    "ElectricBorderTiling=false\n");
    WriteTextFile(place.folder + "/.config/kdeglobals", "[WM]\nactiveFont=DejaVu Sans,9,-1,5,75,0,0,0,0,0\n");
    return {DBUS_RUN_SESSION_PATH,
            "--",
            program,
            "--virtual",
            "--xwayland",
            "--width",
            std::to_string(place.width),
            "--height",
            std::to_string(place.height),
            "--socket",
            place.socket,
            "--no-lockscreen",
            "--no-global-shortcuts",
            "--no-kactivities",
            "/bin/sh -c '" + ready + "'"};
}

struct Row {
    CompositorKind kind;
    std::string_view name;
    // The program, as CMake found it (or its name, looked up on the PATH), and the package that
    // holds it.
    const char* program;
    const char* package;
    Announces announces;
    // Writes its settings into the folder and returns its command line; `ready` is the command it
    // is to start once it is up (ThroughItsCommand).
    std::vector<std::string> (*command)(const Place& place, const std::string& program, const std::string& ready);
    // More of its environment ("NAME=value").
    std::vector<std::string> environment;
    // It ends when the command it started ends (mutter): the command stays, and goes with the
    // compositor's process group. kwin starts its command in a session of its own, which would
    // outlive it: there the command ends at once.
    bool endsWithItsCommand;
    // It runs a copy of its program from the folder: kwin_wayland carries file capabilities
    // (CAP_SYS_NICE, CAP_SYS_RESOURCE) that a container may refuse to execute, and runs as well
    // without them.
    bool runsACopy;
};

const Row Rows[] = {
    {CompositorKind::Weston, "weston", WESTON_PATH, "weston", Announces::InItsLog, WestonCommand, {}, false, false},
    {CompositorKind::Mutter, "mutter", MUTTER_PATH, "mutter", Announces::ThroughItsCommand, MutterCommand,
     {"GSETTINGS_BACKEND=keyfile"}, true, false},
    {CompositorKind::Kwin, "kwin", KWIN_WAYLAND_PATH, "kwin-wayland", Announces::ThroughItsCommand, KwinCommand, {},
     false, true},
};

const Row& RowOf(CompositorKind kind)
{
    for (const Row& row : Rows)
        if (row.kind == kind)
            return row;
    throw std::invalid_argument("unknown compositor");
}

// The number that follows `marker` in `text` (with what stands before it, e.g. ":" kept), or
// empty.
std::string NumberAfter(const std::string& text, const std::string& marker, const std::string& keep = "")
{
    const auto at = text.find(marker);
    if (at == std::string::npos)
        return {};
    auto from = at + marker.size();
    auto to = from;
    while (to < text.size() && std::isdigit(static_cast<unsigned char>(text[to])))
        ++to;
    return to == from ? std::string() : keep + text.substr(from, to - from);
}

} // namespace

std::string_view Compositor::NameOf(CompositorKind kind) { return RowOf(kind).name; }

std::string Compositor::Unavailable(CompositorKind kind)
{
    const Row& row = RowOf(kind);
    if (access(FindProgram(row.program).c_str(), X_OK) != 0)
        return std::string(row.program) + " is not installed (Debian package " + row.package + ")";
    return {};
}

Compositor::Compositor(Options options)
    : options_(std::move(options))
{
    const Row& row = RowOf(options_.kind);
    std::string folder = std::filesystem::temp_directory_path() / ("trocelo-" + std::string(row.name) + "-XXXXXX");
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("cannot make a runtime folder");
    folder_ = folder;
    try {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        // XWayland's sockets go where every X server's go, a folder a desktop's boot makes; a
        // container's fresh /tmp may lack it, and mutter and kwin do not make it themselves.
        if (mkdir("/tmp/.X11-unix", 01777) == 0)
            chmod("/tmp/.X11-unix", 01777);

        std::string program = FindProgram(row.program);
        if (row.runsACopy) {
            const std::string copy = folder_ + "/" + std::filesystem::path(program).filename().string();
            std::filesystem::copy_file(program, copy);
            program = copy;
        }
        const std::string readyFile = folder_ + "/xwayland";
        // Written whole, then renamed: the file is there only once both lines are.
        std::string ready = "printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$XAUTHORITY\" > " + readyFile + ".part && mv "
                            + readyFile + ".part " + readyFile;
        if (row.endsWithItsCommand)
            ready += " && exec sleep infinity";

        Process::Options o;
        o.argv = row.command({folder_, socket_, options_.width, options_.height}, program, ready);
        o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "HOME", "XDG_*",
                                    "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_*"});
        for (std::string e : {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_,
                              "XDG_CONFIG_HOME=" + folder_ + "/.config", "XDG_CACHE_HOME=" + folder_ + "/.cache",
                              "XDG_DATA_HOME=" + folder_ + "/.local/share"})
            o.env.push_back(e);
        // No accessibility bridge: mutter's frames (a GTK client of its own) would start an
        // accessibility bus for the desktop.
        o.env.push_back("NO_AT_BRIDGE=1");
        o.env.push_back("GTK_A11Y=none");
        o.env.insert(o.env.end(), row.environment.begin(), row.environment.end());
        o.stdoutPath = o.stderrPath = LogPath();
        process_ = std::make_unique<Process>(o);
        WaitUntilUp(readyFile);
    } catch (...) {
        CleanUp();
        throw;
    }
}

void Compositor::WaitUntilUp(const std::string& readyFile)
{
    const Row& row = RowOf(options_.kind);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto checkAlive = [&](const std::string& what) {
        if (!process_->Running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string(row.name) + " " + what + " (see " + LogPath() + ")");
    };
    auto announced = [&]() -> bool {
        if (!std::filesystem::exists(folder_ + "/" + socket_))
            return false;
        if (row.announces == Announces::InItsLog) {
            const std::string log = ReadTextFile(folder_ + "/weston.log");
            xDisplay_ = NumberAfter(log, "xserver listening on display :", ":");
            if (const std::string version = NumberAfter(log, "] weston "); !version.empty())
                majorVersion_ = std::stoi(version);
            return !xDisplay_.empty();
        }
        const std::string lines = ReadTextFile(readyFile);
        const auto first = lines.find('\n');
        const auto second = first == std::string::npos ? first : lines.find('\n', first + 1);
        if (first == 0 || second == std::string::npos)
            return false;
        xDisplay_ = lines.substr(0, first);
        xAuthority_ = lines.substr(first + 1, second - first - 1);
        return true;
    };
    // What announces it is a file in its folder (the ready file, its Wayland socket, weston's
    // log): each change there wakes the wait, which looks again; the wait also wakes every 100 ms
    // to see the compositor still running.
    struct Watch {
        int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ~Watch()
        {
            if (fd >= 0)
                close(fd);
        }
    } changes;
    if (changes.fd >= 0)
        inotify_add_watch(changes.fd, folder_.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE);
    while (!announced()) {
        checkAlive("did not come up");
        pollfd p{changes.fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char drained[4096];
            while (read(changes.fd, drained, sizeof drained) > 0) {
            }
        }
    }
    // This process's connections to XWayland, as the programs', show the cookie.
    if (!xAuthority_.empty()) {
        if (const char* before = getenv("XAUTHORITY"))
            authorityBefore_ = before;
        setenv("XAUTHORITY", xAuthority_.c_str(), 1);
    }
    // And it manages XWayland's windows (kwin starts XWayland when the first X client comes).
    const XConnection connection(xDisplay_);
    Display* x = connection;
    const Window root = DefaultRootWindow(x);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    // Each report read from here on is dropped once it has woken the wait; what counts is read
    // from the server.
    auto drain = [&](const std::function<bool(const XEvent&)>& wanted) {
        bool heard = false;
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            heard = wanted(e) || heard;
        }
        return heard;
    };
    XSelectInput(x, root, PropertyChangeMask); // the manager says so on the root
    XSync(x, False);
    while (!XProperty::Single(x, root, check, XA_WINDOW)) {
        checkAlive("does not manage XWayland's windows");
        if (AwaitEvent(x, std::chrono::steady_clock::now() + 200ms))
            drain([](const XEvent&) { return true; });
    }
    // And, where it says it answers what frame a window will have, it answers now: a program asks
    // before it maps a window, and waits a short while only (mutter 48 answers once its frames'
    // own client is up, which may be after it manages the screen).
    const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    const auto supported = XProperty::Items(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM);
    if (supported && std::find(supported->begin(), supported->end(), request) != supported->end()) {
        const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask; // the answer is set on it
        const Window probe = XCreateWindow(x, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                                           CWEventMask, &attributes);
        const auto isAnswer = [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == probe && e.xproperty.atom == extents
                   && e.xproperty.state == PropertyNewValue;
        };
        for (bool answered = false; !answered;) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = probe;
            e.xclient.message_type = request;
            e.xclient.format = 32;
            XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XFlush(x);
            // Asked again every 200 ms until it answers.
            for (const auto due = std::chrono::steady_clock::now() + 200ms; !answered && AwaitEvent(x, due);)
                answered = drain(isAnswer);
            if (!answered)
                checkAlive("does not answer what frame a window will have");
        }
        XDestroyWindow(x, probe);
        XSync(x, False);
    }
}

Compositor::~Compositor() { CleanUp(); }

void Compositor::CleanUp()
{
    process_.reset();
    if (!xAuthority_.empty()) {
        if (authorityBefore_)
            setenv("XAUTHORITY", authorityBefore_->c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }
    std::error_code ignored;
    if (!options_.logDir.empty() && RowOf(options_.kind).announces == Announces::InItsLog)
        std::filesystem::copy_file(folder_ + "/weston.log", options_.logDir + "/weston-own.log",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

bool Compositor::Running() const { return process_ && process_->Running(); }

std::string Compositor::LogPath() const
{
    const std::string name = std::string(NameOf(options_.kind)) + ".log";
    return options_.logDir.empty() ? folder_ + "/" + name : options_.logDir + "/" + name;
}

std::vector<std::string> Compositor::ProgramEnvironment(bool withX11, const std::vector<std::string>& extra) const
{
    auto env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "XAUTHORITY",
                                   "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"});
    env.push_back("XDG_RUNTIME_DIR=" + folder_);
    env.push_back("WAYLAND_DISPLAY=" + socket_);
    env.push_back("XDG_SESSION_TYPE=wayland");
    if (withX11) {
        env.push_back("DISPLAY=" + xDisplay_);
        if (!xAuthority_.empty())
            env.push_back("XAUTHORITY=" + xAuthority_);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}
