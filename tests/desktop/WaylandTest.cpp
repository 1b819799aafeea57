// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The program on a Wayland desktop: weston on its headless backend, with XWayland. Where an X
// display is reachable the program runs on it, so that it can place its windows; where Wayland is
// the only display it runs there and places nothing.
#include "Process.h"
#include "XConnection.h"
#include "XErrorGuard.h"
#include "XTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// weston on a runtime folder and socket of its own, 1280x1024, with XWayland listening on a
// display number it picks. It goes, with its XWayland, when the object goes.
class Weston {
public:
    Weston()
    {
        std::string folder = std::filesystem::temp_directory_path() / "trocelo-weston-XXXXXX";
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot make a runtime folder");
        runtime_ = folder;
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        const std::string log = runtime_ + "/weston.log";
        Process::Options o;
        o.argv = {"weston", "--backend=headless-backend.so", "--xwayland", "--socket=" + Socket, "--width=1280",
                  "--height=1024", "--idle-time=0", "--log=" + log};
        o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"});
        o.env.push_back("XDG_RUNTIME_DIR=" + runtime_);
        o.stderrPath = runtime_ + "/weston.err";
        weston_ = std::make_unique<Process>(o);
        // Ready once its socket is there and XWayland's display is announced.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline && weston_->Running()) {
            QFile f(QString::fromStdString(log));
            if (f.open(QIODevice::ReadOnly)) {
                const auto m = listening.match(QString::fromUtf8(f.readAll()));
                if (m.hasMatch() && std::filesystem::exists(runtime_ + "/" + Socket)) {
                    xDisplay_ = m.captured(1).toStdString();
                    return;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        throw std::runtime_error("weston did not come up (see " + log + ")");
    }

    ~Weston()
    {
        weston_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    const std::string& XDisplay() const { return xDisplay_; }

    // Starts the program as a session on this desktop starts it: with WAYLAND_DISPLAY, and with
    // DISPLAY naming XWayland if `withX11`; no platform named to Qt.
    std::unique_ptr<Process> Launch(bool withX11, const std::vector<std::string>& extraEnv = {})
    {
        Process::Options o;
        o.argv = {TROCELO_PATH};
        o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                                    "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"});
        o.env.push_back("XDG_RUNTIME_DIR=" + runtime_);
        o.env.push_back("WAYLAND_DISPLAY=" + Socket);
        o.env.push_back("XDG_SESSION_TYPE=wayland");
        if (withX11)
            o.env.push_back("DISPLAY=" + xDisplay_);
        o.env.insert(o.env.end(), extraEnv.begin(), extraEnv.end());
        o.stdoutPath = runtime_ + "/program.out";
        o.stderrPath = runtime_ + "/program.err";
        return std::make_unique<Process>(o);
    }

    std::string ProgramErrors() const
    {
        QFile f(QString::fromStdString(runtime_ + "/program.err"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    static inline const std::string Socket = "wayland-trocelo";

private:
    std::string runtime_;
    std::string xDisplay_;
    std::unique_ptr<Process> weston_;
};

// A top-level X window of this name anywhere under the root (weston frames some of them).
std::optional<Window> FindNamed(Display* x, Window under, const char* name)
{
    for (const Window w : XTree::Descendants(x, under, 3)) {
        char* n = nullptr;
        if (XFetchName(x, w, &n) && n) {
            const bool named = std::string(n) == name;
            XFree(n);
            if (named)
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

bool QtsOwn(const QString& line)
{
    static const QRegularExpression qt(QStringLiteral("^(qt\\.[\\w.]+: |Q[A-Z]\\w*(::\\w+)*[:(])"));
    return qt.match(line).hasMatch();
}

} // namespace

// Both displays set, as on a Wayland desktop with XWayland: both windows are X11 windows on the
// XWayland display, and the program asks there for the places it asks for on any X server.
TEST(WaylandDesktop, WithBothDisplaysTheWindowsAreX11Windows)
{
    Weston weston;
    // Windows come and go while they are looked at.
    const XErrorGuard errors;
    const XConnection connection(weston.XDisplay());
    Display* x = connection;
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    auto program = weston.Launch(true);

    // The splash window lives only through the wait: catch it, and hold the program while it
    // is looked at.
    std::optional<QPoint> splashAsked;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!splashAsked && std::chrono::steady_clock::now() < deadline && program->Running()) {
        if (const auto splash = FindNamed(x, DefaultRootWindow(x), "SplashForm")) {
            program->Signal(SIGSTOP);
            splashAsked = AskedPosition(x, *splash);
            program->Signal(SIGCONT);
        }
        if (!splashAsked)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(splashAsked) << "no splash window on XWayland's display, or no place asked for it";
    EXPECT_EQ(*splashAsked, QPoint((screenWidth - 484) / 2, (screenHeight - 188) / 2)) << "centred on the whole screen";

    std::optional<Window> story;
    std::optional<QPoint> storyAsked;
    const auto storyDeadline = std::chrono::steady_clock::now() + 20s;
    while (!storyAsked && std::chrono::steady_clock::now() < storyDeadline) {
        story = FindNamed(x, DefaultRootWindow(x), "FormTrocelo");
        if (story)
            storyAsked = AskedPosition(x, *story);
        if (!storyAsked)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(storyAsked) << "no story window on XWayland's display";
    // weston tells no frame before the map: the outer bounds' corner is asked for, and once the
    // frame it draws is known, the client area's place inside those bounds.
    const QPoint corner(-1, 207);
    if (*storyAsked != corner) {
        Window root = 0;
        int inFrameX = 0, inFrameY = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        ASSERT_TRUE(XGetGeometry(x, *story, &root, &inFrameX, &inFrameY, &w, &h, &border, &depth));
        EXPECT_EQ(*storyAsked - QPoint(inFrameX, inFrameY), corner)
            << "asked " << storyAsked->x() << "," << storyAsked->y() << " with the client at " << inFrameX << ","
            << inFrameY << " in its frame";
    }
    program->Stop();
}

// Wayland alone: the program runs there, shows both windows (seen in the protocol it speaks),
// says nothing of its own on standard error, and ends on SIGTERM.
TEST(WaylandDesktop, WaylandAloneShowsBothWindowsAndEndsOnSigterm)
{
    Weston weston;
    auto program = weston.Launch(false, {"WAYLAND_DEBUG=client"});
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
        errors = QString::fromStdString(weston.ProgramErrors());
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

    errors = QString::fromStdString(weston.ProgramErrors());
    EXPECT_TRUE(errors.contains(QStringLiteral("set_title(\"SplashForm\")"))) << "no splash window was shown";
    EXPECT_TRUE(errors.contains(QStringLiteral("set_title(\"FormTrocelo\")"))) << "no story window was shown";
    EXPECT_LT(errors.indexOf(QStringLiteral("set_title(\"SplashForm\")")),
              errors.indexOf(QStringLiteral("set_title(\"FormTrocelo\")")));
    // Both windows belong to the installed desktop entry: the app id is its name.
    const QString appId = QStringLiteral("set_app_id(\"" TROCELO_APP_ID "\")");
    EXPECT_EQ(errors.count(appId), 2) << "the windows' app ids are not " << TROCELO_APP_ID << ":\n"
                                      << errors.toStdString();
    // The protocol's own lines start with a time stamp; all else must be Qt's.
    QStringList others;
    for (const QString& line : errors.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'[') && !QtsOwn(line))
            others << line;
    EXPECT_TRUE(others.isEmpty()) << others.join(u'\n').toStdString();
}
