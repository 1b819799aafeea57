// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The program under sway, a tiling Wayland compositor, on its headless backend with XWayland:
// through XWayland (both displays set, as in a sway session) and as a Wayland client (Wayland
// alone). The splash floats at its own size, centred on the output, with nothing of a frame;
// then the story window shows, and the program's key ends it. What sway did with each window is
// read from sway itself, through its IPC (the window tree it keeps), and for an X window from
// the XWayland display too.
#include "Picture.h"
#include "Splash.h"

#include "Process.h"
#include "TextFile.h"
#include "Wait.h"
#include "XConnection.h"
#include "XErrorGuard.h"
#include "XGrab.h"
#include "XProperty.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr int OutputWidth = 1280;
constexpr int OutputHeight = 1024;

// One connection to sway's IPC, the i3 protocol: each message is "i3-ipc", the payload's length
// and the message's type (32 bits each, in the machine's order), then the payload, JSON.
class SwayIpc {
public:
    enum : std::uint32_t { Subscribe = 2, GetTree = 4, WindowEvent = 0x80000003 };

    explicit SwayIpc(const std::string& socketPath)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || socketPath.size() >= sizeof address.sun_path)
            throw std::runtime_error("no socket for sway's IPC at " + socketPath);
        std::strcpy(address.sun_path, socketPath.c_str());
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            throw std::runtime_error("cannot reach sway's IPC at " + socketPath + ": " + std::strerror(errno));
        }
    }
    ~SwayIpc() { close(fd_); }
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Asks and waits for the reply (events of a subscription that come before it are dropped).
    QJsonDocument Ask(std::uint32_t type, const QByteArray& payload = {})
    {
        Send(type, payload);
        while (const auto message = Receive(10s))
            if (message->first == type)
                return QJsonDocument::fromJson(message->second);
        throw std::runtime_error("sway did not answer on its IPC");
    }

    // The next window event of a subscription ("change" and "container"), if one comes in time.
    std::optional<QJsonObject> NextWindowEvent(std::chrono::milliseconds bound)
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return std::nullopt;
            const auto message = Receive(left);
            if (!message)
                return std::nullopt;
            if (message->first == WindowEvent)
                return QJsonDocument::fromJson(message->second).object();
        }
    }

private:
    void Send(std::uint32_t type, const QByteArray& payload)
    {
        QByteArray message("i3-ipc");
        const std::uint32_t header[2] = {std::uint32_t(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message.append(payload);
        if (write(fd_, message.constData(), size_t(message.size())) != message.size())
            throw std::runtime_error("cannot write to sway's IPC");
    }

    bool ReadExactly(char* into, size_t size, std::chrono::steady_clock::time_point end)
    {
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0ms || poll(&p, 1, int(left.count())) <= 0)
                return false;
            const ssize_t n = read(fd_, into, size);
            if (n <= 0)
                throw std::runtime_error("sway's IPC closed");
            into += n;
            size -= size_t(n);
        }
        return true;
    }

    // A whole message, or nothing if none begins within `bound` (one begun is read to its end).
    std::optional<std::pair<std::uint32_t, QByteArray>> Receive(std::chrono::milliseconds bound)
    {
        char header[14];
        if (!ReadExactly(header, 1, std::chrono::steady_clock::now() + bound))
            return std::nullopt;
        const auto end = std::chrono::steady_clock::now() + 10s;
        if (!ReadExactly(header + 1, sizeof header - 1, end) || std::memcmp(header, "i3-ipc", 6) != 0)
            throw std::runtime_error("a broken message on sway's IPC");
        std::uint32_t fields[2];
        std::memcpy(fields, header + 6, sizeof fields);
        QByteArray payload{qsizetype(fields[0]), Qt::Uninitialized};
        if (!ReadExactly(payload.data(), fields[0], end))
            throw std::runtime_error("a cut message on sway's IPC");
        return std::make_pair(fields[1], payload);
    }

    int fd_ = -1;
};

// The windows (views) in sway's tree, tiled and floating, each a container with the window's
// facts: "type" ("con" tiled, "floating_con"), "rect" (on the output, border and title bar
// included), "window_rect" (the window inside that), "deco_rect" (the title bar), "border", "pid",
// "shell" ("xdg_shell" or "xwayland"), "app_id" (Wayland) or "window" and "window_properties"
// (X11).
std::vector<QJsonObject> Views(const QJsonObject& node)
{
    std::vector<QJsonObject> views;
    if (node.contains(QStringLiteral("shell")))
        views.push_back(node);
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const auto below = Views(child.toObject());
            views.insert(views.end(), below.begin(), below.end());
        }
    return views;
}

QRect RectOf(const QJsonValue& r)
{
    const QJsonObject o = r.toObject();
    return QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                 o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
}

std::string Text(const QJsonObject& view, const char* field)
{
    return view.value(QLatin1String(field)).toString().toStdString();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

std::string Describe(const QJsonObject& view)
{
    const QJsonObject properties = view.value(QStringLiteral("window_properties")).toObject();
    std::ostringstream s;
    s << Text(view, "type") << " \"" << Text(view, "name") << "\" of " << Text(view, "shell") << " at "
      << Text(RectOf(view.value(QStringLiteral("rect")))) << ", window "
      << Text(RectOf(view.value(QStringLiteral("window_rect")))) << " in it, title bar "
      << RectOf(view.value(QStringLiteral("deco_rect"))).height() << " high, border " << Text(view, "border")
      << ", app id \"" << Text(view, "app_id") << "\", class \"" << Text(properties, "instance") << "\" \""
      << Text(properties, "class") << "\"";
    return s.str();
}

// sway with a configuration of its own (XWayland started with it, one 1280x1024 output, no bar)
// on a folder of its own, gone with its XWayland when the object goes. Its output, the program's
// and its clients' stay in `logs`. sway refuses to run as
// root: run by root, it runs as nobody, and lets root's clients on its XWayland display (its
// Wayland socket root reaches anyway). The program and the tools are the test's own user's.
class Sway {
public:
    explicit Sway(const std::string& logs) : logs_(logs)
    {
        std::string folder = std::filesystem::temp_directory_path() / "trocelo-sway-XXXXXX";
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot make a folder for sway");
        folder_ = folder;
        namespace fs = std::filesystem;
        // Its user goes through this folder to its own.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const std::string runtime = folder_ + "/run", home = folder_ + "/home";
        for (const auto& own : {runtime, home, ClientRuntime()}) {
            fs::create_directory(own);
            fs::permissions(own, fs::perms::owner_all);
        }
        const passwd* tester = getpwuid(geteuid());
        if (!tester)
            throw std::runtime_error("this process's user has no name");
        std::vector<std::string> asItsUser;
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                throw std::runtime_error("no user nobody to run sway as");
            for (const auto& own : {runtime, home})
                if (chown(own.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                    throw std::runtime_error("cannot hand " + own + " to nobody");
            // The parent-death signal goes with the change of user: set again after it.
            asItsUser = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                         "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--pdeathsig=TERM", "--"};
        }
        // Once XWayland answers, the clients' user may use it, and sway's sockets are told.
        const std::string ready = home + "/ready";
        std::ofstream(folder_ + "/config")
            << "xwayland force\n"
            << "output HEADLESS-1 resolution " << OutputWidth << "x" << OutputHeight << " position 0 0\n"
            << "exec sh -c 'xhost +si:localuser:" << tester->pw_name << " >/dev/null"
            << " && printf \"%s\\n%s\\n%s\\n\" \"$DISPLAY\" \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" >" << ready << ".part"
            << " && mv " << ready << ".part " << ready << "'\n";
        Process::Options o;
        o.argv = asItsUser;
        o.argv.insert(o.argv.end(), {SWAY_PATH, "--config", folder_ + "/config"});
        o.env = {"PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
                 "HOME=" + home,
                 "XDG_RUNTIME_DIR=" + runtime,
                 "LANG=C.UTF-8",
                 // No screen, no input devices, no GPU.
                 "WLR_BACKENDS=headless",
                 "WLR_LIBINPUT_NO_DEVICES=1",
                 "WLR_RENDERER=pixman"};
        o.stdoutPath = o.stderrPath = Log();
        sway_ = std::make_unique<Process>(o);
        if (!WaitUntil([&] { return fs::exists(ready) || !sway_->Running(); }, 30s) || !fs::exists(ready))
            throw std::runtime_error("sway did not come up:\n" + ReadTextFile(Log()));
        std::istringstream told(ReadTextFile(ready));
        std::string wayland;
        std::getline(told, xDisplay_);
        std::getline(told, wayland);
        std::getline(told, ipcSocket_);
        waylandSocket_ = wayland.find('/') == std::string::npos ? runtime + "/" + wayland : wayland;
        if (xDisplay_.empty() || wayland.empty() || ipcSocket_.empty())
            throw std::runtime_error("sway told no display or socket");
        // A keyboard plugged in for as long as sway runs, as on a real desk: a client's seat has
        // one from the start, and a key typed later comes through it in order with the rest.
        keyboard_ = Client({WTYPE_PATH, "-s", "86400000"}, "keyboard");
        if (!WaitUntil([&] { return Keyboards() > 0; }, 10s))
            throw std::runtime_error("sway has no keyboard");
    }

    ~Sway()
    {
        keyboard_.reset();
        sway_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    const std::string& XDisplay() const { return xDisplay_; }
    const std::string& IpcSocket() const { return ipcSocket_; }
    std::string Log() const { return logs_ + "/sway.log"; }

    // Starts the program as a sway session starts it: with WAYLAND_DISPLAY, and with DISPLAY
    // naming XWayland if `withX11`; no platform named to Qt.
    // `extraEnv`: more of its environment ("NAME=value" each).
    std::unique_ptr<Process> Launch(bool withX11, const std::vector<std::string>& extraEnv = {}) const
    {
        Process::Options o;
        o.argv = {TROCELO_PATH};
        o.env = ClientEnvironment();
        o.env.insert(o.env.end(), extraEnv.begin(), extraEnv.end());
        o.env.push_back("XDG_SESSION_TYPE=wayland");
        o.env.push_back("XDG_CURRENT_DESKTOP=sway");
        if (withX11)
            o.env.push_back("DISPLAY=" + xDisplay_);
        o.stdoutPath = o.stderrPath = logs_ + "/program.log";
        return std::make_unique<Process>(o);
    }

    // A Wayland client of this sway, run to its end; true if it ended well.
    bool Run(const std::vector<std::string>& argv) const
    {
        const auto client = Client(argv, std::filesystem::path(argv.at(0)).filename());
        const auto status = client->Wait(30s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // Types `text` on the keyboard, to the window that has it.
    bool Type(const std::string& text) const { return Run({WTYPE_PATH, "--", text}); }

    // The whole output, as sway draws it (grim).
    QImage Screenshot() const
    {
        const std::string path = folder_ + "/screen.png";
        std::filesystem::remove(path);
        return Run({GRIM_PATH, path}) ? QImage(QString::fromStdString(path)) : QImage();
    }

    QJsonObject Tree() const
    {
        SwayIpc ipc(ipcSocket_);
        return ipc.Ask(SwayIpc::GetTree).object();
    }

private:
    std::string ClientRuntime() const { return folder_ + "/client-run"; }

    std::vector<std::string> ClientEnvironment() const
    {
        auto env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                                       "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SWAYSOCK", "QT_*"});
        // The clients' own runtime folder; sway's socket named by its whole path.
        env.push_back("XDG_RUNTIME_DIR=" + ClientRuntime());
        env.push_back("WAYLAND_DISPLAY=" + waylandSocket_);
        return env;
    }

    std::unique_ptr<Process> Client(const std::vector<std::string>& argv, const std::string& log) const
    {
        Process::Options o;
        o.argv = argv;
        o.env = ClientEnvironment();
        o.stdoutPath = o.stderrPath = logs_ + "/" + log + ".log";
        return std::make_unique<Process>(o);
    }

    int Keyboards() const
    {
        SwayIpc ipc(ipcSocket_);
        int keyboards = 0;
        for (const QJsonValue input : ipc.Ask(100 /* GET_INPUTS */).array())
            keyboards += input.toObject().value(QStringLiteral("type")).toString() == QStringLiteral("keyboard");
        return keyboards;
    }

    std::string logs_;
    std::string folder_;
    std::string xDisplay_;
    std::string waylandSocket_;
    std::string ipcSocket_;
    std::unique_ptr<Process> sway_;
    std::unique_ptr<Process> keyboard_;
};

// The program's window of this title in sway's tree, once sway has placed it (a rect of some size).
std::optional<QJsonObject> ViewNamed(const Sway& sway, pid_t pid, const QString& title)
{
    for (const QJsonObject& view : Views(sway.Tree()))
        if (view.value(QStringLiteral("pid")).toInt() == pid && view.value(QStringLiteral("name")).toString() == title
            && !RectOf(view.value(QStringLiteral("rect"))).isEmpty())
            return view;
    return std::nullopt;
}

// The X window of a view on the XWayland display: where it stands on the root, and its class.
struct XFacts {
    bool viewable = false;
    QRect geometry;
    std::string instance, className;
    // What the window holds (while it is viewable).
    QImage held;
};

XFacts XFactsOf(const std::string& display, unsigned long window)
{
    const XErrorGuard errors;
    const XConnection connection(display);
    Display* x = connection;
    XFacts facts;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, window, &a))
        return facts;
    facts.viewable = a.map_state == IsViewable;
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    facts.geometry = QRect(rootX, rootY, a.width, a.height);
    facts.held = XGrab::Window(x, window);
    std::tie(facts.instance, facts.className) = XProperty::Class(x, window);
    return facts;
}

std::string OutputFolder()
{
    std::string name = "sway";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string folder = std::string(DESKTOP_OUTPUT_DIR) + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// true: through XWayland; false: as a Wayland client.
class UnderSway : public testing::TestWithParam<bool> {};

TEST_P(UnderSway, TheSplashFloatsCentredWithNoFrameThenTheStoryWindowShows)
{
    const bool x11 = GetParam();
    const std::string mode = x11 ? "xwayland" : "wayland";
    const std::string output = OutputFolder();
    Sway sway(output);
    SwayIpc events(sway.IpcSocket());
    ASSERT_TRUE(events.Ask(SwayIpc::Subscribe, R"(["window"])").object().value(QStringLiteral("success")).toBool());
    const auto program = sway.Launch(x11);

    // The splash lives only through the program's wait: the program is stopped as soon as sway
    // tells of a window of it named so, and held while the splash is looked at.
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!stopped && std::chrono::steady_clock::now() < deadline && program->Running())
        if (const auto event = events.NextWindowEvent(100ms)) {
            const QJsonObject window = event->value(QStringLiteral("container")).toObject();
            if (window.value(QStringLiteral("pid")).toInt() == program->Pid()
                && window.value(QStringLiteral("name")).toString() == QStringLiteral("SplashForm")) {
                // An X window is read through the X server: stopped once it holds the drawn
                // splash, the program is in its wait (it draws the splash before it starts).
                if (x11) {
                    const auto xWindow = window.value(QStringLiteral("window")).toVariant().toULongLong();
                    WaitUntil([&] { return Splash::Drawn(XFactsOf(sway.XDisplay(), xWindow).held); }, 10s);
                }
                program->Signal(SIGSTOP);
                stopped = true;
            }
        }
    ASSERT_TRUE(stopped) << "sway never had a splash window of the program\n" << ReadTextFile(sway.Log());
    ASSERT_TRUE(WaitUntil([&] { return program->State() == 'T'; }, 5s));

    // sway places a window by itself, stopped client or not.
    std::optional<QJsonObject> splash;
    WaitUntil([&] { return bool(splash = ViewNamed(sway, program->Pid(), QStringLiteral("SplashForm"))); }, 5s);
    ASSERT_TRUE(splash) << "the splash window went before sway placed it";
    EXPECT_FALSE(ViewNamed(sway, program->Pid(), QStringLiteral("FormTrocelo")))
        << "the story window is up while the splash counts";
    const QRect centred((OutputWidth - 484) / 2, (OutputHeight - 188) / 2, 484, 188);
    EXPECT_EQ(Text(*splash, "type"), "floating_con") << "sway tiled the splash: " << Describe(*splash);
    EXPECT_EQ(Text(RectOf(splash->value(QStringLiteral("rect")))), Text(centred)) << Describe(*splash);
    // Nothing of sway's around it: the window fills its container, and no title bar. sway tells
    // "csd" for a window that draws its own frame (ours draws none) and sway draws nothing then.
    EXPECT_EQ(Text(RectOf(splash->value(QStringLiteral("window_rect")))), Text(QRect(0, 0, 484, 188)))
        << "a border around the splash: " << Describe(*splash);
    EXPECT_EQ(RectOf(splash->value(QStringLiteral("deco_rect"))).height(), 0)
        << "a title bar over the splash: " << Describe(*splash);
    const std::string border = Text(*splash, "border");
    EXPECT_TRUE(border == "none" || border == "csd") << Describe(*splash);
    // Both windows name the program's desktop entry: a Wayland window by its app id, an X window
    // by its class (sway tells no app id for X windows).
    std::optional<unsigned long> splashX;
    if (x11) {
        EXPECT_EQ(Text(*splash, "shell"), "xwayland");
        const QJsonObject properties = splash->value(QStringLiteral("window_properties")).toObject();
        EXPECT_EQ(Text(properties, "class"), "trocelo");
        EXPECT_EQ(Text(properties, "instance"), "trocelo");
        splashX = splash->value(QStringLiteral("window")).toVariant().toULongLong();
        const XFacts facts = XFactsOf(sway.XDisplay(), *splashX);
        EXPECT_TRUE(facts.viewable);
        EXPECT_EQ(Text(facts.geometry), Text(centred)) << "the splash's X window is not where sway shows it";
        EXPECT_EQ(facts.instance, "trocelo");
        EXPECT_EQ(facts.className, "trocelo");
    } else {
        EXPECT_EQ(Text(*splash, "shell"), "xdg_shell");
        EXPECT_EQ(Text(*splash, "app_id"), TROCELO_APP_ID);
    }
    std::cout << "[ sway ] " << mode << " splash: " << Describe(*splash) << "\n";

    // On the screen: the splash drawn where sway put it, and the output bare around it (a border
    // would lie just outside the window, a title bar above it). sway shows a newly mapped window
    // once the client has answered its configure or, from one that does not answer (stopped, as
    // here, or counting in its wait), 200 ms later; sway 1.10 then draws a stopped X client's
    // window where it first mapped it (its top left corner on the output's centre) until the
    // client commits again. So only a Wayland window is held to its place on the screen; an X
    // window is held to it through the X server, above, and what it holds is read there.
    QImage screen;
    const bool drawn = WaitUntil([&] {
        screen = sway.Screenshot();
        return !screen.isNull() && Splash::Drawn(screen.copy(centred));
    }, 3s);
    ASSERT_FALSE(screen.isNull()) << "grim took no screenshot";
    screen.save(QString::fromStdString(output + "/splash-" + mode + ".png"));
    const QRgb bare = screen.pixel(0, 0);
    int drawnAround = 0;
    for (const QRect& around : {QRect(centred.left() - 3, centred.top() - 30, centred.width() + 6, 30),
                                QRect(centred.left() - 3, centred.top(), 3, centred.height()),
                                QRect(centred.right() + 1, centred.top(), 3, centred.height()),
                                QRect(centred.left() - 3, centred.bottom() + 1, centred.width() + 6, 3)})
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                drawnAround += screen.pixel(x, y) != bare;
    std::cout << "[ sway ] " << mode << " splash on the screen: " << (drawn ? "drawn" : "not drawn")
              << " where sway put it, " << drawnAround << " pixels drawn on around it\n";
    if (x11) {
        EXPECT_TRUE(Splash::Drawn(XFactsOf(sway.XDisplay(), *splashX).held)) << "the splash's X window holds no splash";
    } else {
        EXPECT_TRUE(drawn) << "the splash is not drawn where sway put it (see splash-" << mode << ".png)";
        EXPECT_EQ(drawnAround, 0) << "drawn on around the splash (see splash-" << mode << ".png)";
    }

    program->Signal(SIGCONT);
    std::optional<QJsonObject> story;
    const bool up = WaitUntil([&] {
        story = ViewNamed(sway, program->Pid(), QStringLiteral("FormTrocelo"));
        return story && story->value(QStringLiteral("visible")).toBool() && story->value(QStringLiteral("focused")).toBool();
    }, 60s);
    ASSERT_TRUE(up) << "no story window with the keyboard after the splash"
                    << (story ? ": " + Describe(*story) : std::string());
    EXPECT_FALSE(ViewNamed(sway, program->Pid(), QStringLiteral("SplashForm"))) << "the splash is still there";
    if (x11) {
        const QJsonObject properties = story->value(QStringLiteral("window_properties")).toObject();
        EXPECT_EQ(Text(properties, "class"), "trocelo");
        EXPECT_EQ(Text(properties, "instance"), "trocelo");
        const XFacts facts = XFactsOf(sway.XDisplay(), story->value(QStringLiteral("window")).toVariant().toULongLong());
        EXPECT_TRUE(facts.viewable);
        EXPECT_EQ(facts.instance, "trocelo");
        EXPECT_EQ(facts.className, "trocelo");
        if (splashX) {
            EXPECT_FALSE(XFactsOf(sway.XDisplay(), *splashX).viewable) << "the splash's X window is still shown";
        }
    } else {
        EXPECT_EQ(Text(*story, "shell"), "xdg_shell");
        EXPECT_EQ(Text(*story, "app_id"), TROCELO_APP_ID);
    }
    // On the screen: the window's lower right quarter, past the controls, is the button face.
    QImage storyScreen;
    QRect storyQuarter;
    const bool storyDrawn = WaitUntil([&] {
        if (const auto now = ViewNamed(sway, program->Pid(), QStringLiteral("FormTrocelo")))
            story = now;
        const QRect outer = RectOf(story->value(QStringLiteral("rect")));
        const QRect inner = RectOf(story->value(QStringLiteral("window_rect"))).translated(outer.topLeft());
        storyQuarter = QRect(inner.center(), inner.bottomRight());
        storyScreen = sway.Screenshot();
        return !storyScreen.isNull()
               && Picture::CountNear(storyScreen.copy(storyQuarter), Picture::Face, 10)
                      > storyQuarter.width() * storyQuarter.height() * 9 / 10;
    }, 20s);
    storyScreen.save(QString::fromStdString(output + "/story-" + mode + ".png"));
    EXPECT_TRUE(storyDrawn) << "the story window is not drawn on the screen (see story-" << mode << ".png)";
    std::cout << "[ sway ] " << mode << " story window: " << Describe(*story) << "\n";

    // The program's own key ends it.
    ASSERT_TRUE(sway.Type("f")) << "wtype could not type";
    const auto status = program->Wait(15s);
    ASSERT_TRUE(status) << "the program did not end on F";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// The program left to run, as a user starts it, its Wayland conversation traced (WAYLAND_DEBUG)
// beside its own steps (trocelo.startup): sway has put the splash on the screen, and said so with
// the frame callback of one of the splash's frames, before the program's wait begins. sway holds a
// new window back until its program has answered the configure sent as it maps, or 200 ms, and the
// wait answers nothing: a splash that waits for neither may be gone before it is ever seen.
TEST(SwayDesktop, TheSplashIsOnTheScreenBeforeTheWaitBegins)
{
    const std::string output = OutputFolder();
    Sway sway(output);
    const auto program = sway.Launch(false, {"WAYLAND_DEBUG=client", "QT_LOGGING_RULES=trocelo.startup.debug=true"});
    const bool up = WaitUntil([&] {
        const auto story = ViewNamed(sway, program->Pid(), QStringLiteral("FormTrocelo"));
        return story && story->value(QStringLiteral("focused")).toBool();
    }, 60s);
    ASSERT_TRUE(up) << "no story window with the keyboard after the splash";
    ASSERT_TRUE(sway.Type("f"));
    ASSERT_TRUE(program->Wait(15s)) << "the program did not end on F";
    const std::string trace = ReadTextFile(output + "/program.log");
    // libwayland names an object "interface@id" (1.21) or "interface#id" (1.23).
    const QString text = QString::fromStdString(trace);
    const auto firstSurface = QRegularExpression(uR"(get_xdg_surface\(new id xdg_surface[@#]\d+, wl_surface[@#](\d+)\))"_s).match(text);
    ASSERT_TRUE(firstSurface.hasMatch()) << "no window in the program's trace (see program.log)";
    const QString splashSurface = firstSurface.captured(1);
    const qsizetype waitBegins = text.indexOf(u"trocelo.startup: UpdateSplash"_s);
    ASSERT_GE(waitBegins, 0) << "the program told no steps (see program.log)";
    // The splash's frame callbacks asked for before its wait, and whether one was answered then.
    const QString before = text.left(waitBegins);
    QStringList callbacks;
    auto asked = QRegularExpression(uR"(wl_surface[@#])"_s + splashSurface + uR"(\.frame\(new id wl_callback[@#](\d+)\))"_s)
                     .globalMatch(before);
    while (asked.hasNext())
        callbacks << asked.next().captured(1);
    bool presented = false;
    for (const QString& callback : callbacks)
        presented = presented || before.contains(QRegularExpression(uR"(wl_callback[@#])"_s + callback + uR"(\.done\()"_s));
    EXPECT_FALSE(callbacks.isEmpty()) << "the splash asked for no frame callback before its wait (see program.log)";
    EXPECT_TRUE(presented) << "sway had not put the splash on the screen when the wait began (see program.log)";
}

INSTANTIATE_TEST_SUITE_P(Sway, UnderSway, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "XWayland" : "Wayland"; });
