// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "QtStart.h"

#include "ErrorBox.h"
#include "Font.h"
#include "SideThread.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFileInfo>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <future>
#include <utility>
#include <vector>
#include <atomic>
#include <csignal>
#include <unistd.h>
#if TROCELO_X11
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace {
// QApplication keeps references to these for its whole life: the program's name and, unless the
// user has named a platform to Qt, the window systems to try.
constexpr int MinimumDepth = 15;
int qtArgc = 1;
QByteArray qtProgramName;
QByteArray qtPlatformOption = "-platform";
QByteArray qtPlatforms;
char* qtArgv[] = {nullptr, nullptr, nullptr, nullptr};

// X11 wherever an X display is reachable, XWayland on a Wayland desktop too: a Wayland client
// cannot place its windows, so the splash window would not be centred nor the story window
// restored to its bounds. Wayland only where it is the only display. A platform the user has
// named to Qt stays theirs.
struct PlatformChoice {
    QByteArray platforms; // as Qt takes them: names separated by ';', tried in order
    bool usersOwn = false;
};

PlatformChoice ChoosePlatform()
{
    if (const QByteArray named = qgetenv("QT_QPA_PLATFORM"); !named.isEmpty())
        return {named, true};
    QByteArrayList tried;
    if (!qgetenv("DISPLAY").isEmpty() || qgetenv("WAYLAND_DISPLAY").isEmpty())
        tried << "xcb";
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty())
        tried << "wayland";
    return {tried.join(';'), false};
}

// What the no-display line says of each platform tried.
QByteArray Described(const QByteArray& platform)
{
    if (platform == "xcb") {
        const QByteArray display = qgetenv("DISPLAY");
        return display.isEmpty() ? "X11 with DISPLAY unset" : "X11 on " + display;
    }
    if (platform.startsWith("wayland")) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return "Wayland on " + (display.isEmpty() ? QByteArray("wayland-0") : display);
    }
    return platform;
}

PlatformChoice platformChoice;

// Xlib made safe for threads in the user's locale, as Qt's X11 platform and QCoreApplication make
// it, and the database of that locale read; both nothing without X11.
void ReadyXlib()
{
#if TROCELO_X11
    std::setlocale(LC_ALL, "");
    XInitThreads();
#endif
}

void ReadXlibLocale()
{
#if TROCELO_X11
    XSupportsLocale();
#endif
}

// Before a window can show, the fonts must be found: fontconfig reads its configuration files
// and the caches of the installed fonts, then Qt's font database lists every face fontconfig
// has. Together they are the longest step of a Qt program's start, and neither waits for the
// window system. They run on a thread of its own: fontconfig's set-up while Qt connects to the
// window system, then Qt's font database (whose functions are all thread-safe) while the
// program asks the session bus whether a screen reader is on, a few calls it can only wait for.
// Qt's own calls to set these up then find them done; without the thread they would do the
// same work themselves, later, one after the other. Last, the thread measures a window's own
// font, which the first layout needs and its window does not draw, and draws it once off the
// screen (MeasureWindowFontAhead). Until Settle the program makes no font of its own, so the
// thread is alone with Qt's fonts. It starts on another CPU than the main thread's (SideThread),
// so that the two run side by side from the start; where no thread can be made, Qt sets the
// fonts up itself.
//
// On X11 the thread first reads Xlib's database of the user's locale, which Qt needs as it
// connects: it names the first window it makes there through Xlib. For that the locale is set
// from the environment, as Qt sets it, and Xlib made safe for threads, as Qt makes it, both
// before the thread starts; Qt's own calls then change nothing.
//
// Fontconfig reads the environment as it goes, and the environment is not safe to read while
// another thread changes it. As Qt starts it changes the environment only to take a launcher's
// startup notice out of it (DESKTOP_STARTUP_ID on X11, XDG_ACTIVATION_TOKEN on Wayland): given
// one of those, the fonts are set up by Qt, in order, as without the thread. The program changes
// it again only once the thread is done (Settle).
class FontsAhead {
public:
    explicit FontsAhead(bool x11)
    {
        if (qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID") || qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
            return;
        if (x11)
            ReadyXlib();
        thread_.Start([x11, qtUp = qtUp_.get_future()]() mutable {
            if (x11)
                ReadXlibLocale();
            FcInit();
            if (qtUp.get()) {
                QFontDatabase::families();
                MeasureWindowFontAhead();
            }
        });
    }
    ~FontsAhead() { Finish(); }
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

    // Qt is up: its font database may be filled.
    void QtUp() { Tell(true); }

    // Waits for the thread; one never told that Qt is up leaves the font database alone.
    void Finish()
    {
        Tell(false);
        thread_.Join();
    }

private:
    void Tell(bool qtUp)
    {
        if (thread_.Running() && !told_) {
            told_ = true;
            qtUp_.set_value(qtUp);
        }
    }

    std::promise<bool> qtUp_;
    bool told_ = false;
    SideThread thread_;
};

std::unique_ptr<FontsAhead> fontsAhead;
bool inputMethodNamed = false;

QByteArray ProgramName() { return QFileInfo(QString::fromLocal8Bit(qtProgramName)).fileName().toLocal8Bit(); }

[[noreturn]] void Refuse(const QByteArray& why)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName().constData(), why.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt's own application object, with one addition: an error that an event handler lets escape is
// shown in a box, and the message loop goes on.
class LoopApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ErrorBox::ReportHandlerError(std::current_exception());
            return false;
        }
    }
};

// While Qt connects to the window system its messages are held back and passed on once it is
// up. If it gives up instead (it has no display to open), Qt would abort the process; we say so
// in one line and end with exit code 1.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;

void StartingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        if (!platformChoice.usersOwn && qgetenv("DISPLAY").isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty())
            Refuse("cannot open a display (DISPLAY and WAYLAND_DISPLAY are not set)");
        QByteArrayList tried;
        for (const QByteArray& platform : platformChoice.platforms.split(';'))
            if (!platform.isEmpty())
                tried << Described(platform);
        Refuse("cannot open a display (tried " + tried.join(", then ")
               + (platformChoice.usersOwn ? ", as QT_QPA_PLATFORM asks)" : ")"));
    }
    heldMessages.push_back({type, context.category ? QByteArray(context.category) : QByteArray(), text});
}

// The display went away: said once, in one line, and the program ends with exit code 1. Qt's
// event reader and Xlib may both find it at once, each with words of its own.
[[noreturn]] void DisplayGone()
{
    static std::atomic_flag said = ATOMIC_FLAG_INIT;
    if (said.test_and_set()) {
        // The other finder is ending the process.
        for (;;)
            pause();
    }
    Refuse("the display went away");
}

QtMessageHandler usualMessageHandler = nullptr;

bool X11ConnectionBroken();

// Once Qt is up: what Qt says as it finds the window system's connection broken (it would then
// end the process itself), and whatever it says once the connection is broken (a paint that
// failed on it, say), becomes our one line; everything else goes where it always went.
void RunningMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("The X11 connection broke"))
        || text.startsWith(QLatin1String("The Wayland connection broke")) || X11ConnectionBroken())
        DisplayGone();
    if (usualMessageHandler)
        usualMessageHandler(type, context, text);
}

#if TROCELO_X11
int XlibConnectionBroken(Display*)
{
    DisplayGone();
}
#endif

void PassOnHeldMessages()
{
    for (const HeldMessage& m : std::exchange(heldMessages, {})) {
        const QMessageLogger logger(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        switch (m.type) {
        case QtDebugMsg: logger.debug("%s", qPrintable(m.text)); break;
        case QtInfoMsg: logger.info("%s", qPrintable(m.text)); break;
        case QtWarningMsg: logger.warning("%s", qPrintable(m.text)); break;
        default: logger.critical("%s", qPrintable(m.text)); break;
        }
    }
}
} // namespace

std::unique_ptr<QApplication> QtStart::Start(const QString& programPath)
{
    qtProgramName = programPath.toLocal8Bit();
    qtArgv[0] = qtProgramName.data();
    platformChoice = ChoosePlatform();
    if (!platformChoice.usersOwn) {
        qtPlatforms = platformChoice.platforms;
        qtArgv[1] = qtPlatformOption.data();
        qtArgv[2] = qtPlatforms.data();
        qtArgc = 3;
    }
    // The program has no text entry, and so no use for an input method: where the user has
    // named none to Qt, Qt is told "none", its own name for that, while it starts (on X11 it
    // would load its compose plug-in); the variable is gone again once Qt has read it and the
    // fonts' thread is done (Settle). An input method the user names stays theirs.
    inputMethodNamed = qEnvironmentVariableIsSet("QT_IM_MODULE");
    if (!inputMethodNamed)
        qputenv("QT_IM_MODULE", "none");
    fontsAhead = std::make_unique<FontsAhead>(platformChoice.platforms.startsWith("xcb") && !qgetenv("DISPLAY").isEmpty());
    const QtMessageHandler usual = qInstallMessageHandler(StartingMessageHandler);
    auto qt = std::make_unique<LoopApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(usual);
    fontsAhead->QtUp();
    // Asked by Qt at the first window anyway, and waited for then; now, while the fonts are
    // listed.
    QAccessible::isActive();
    // A display of fewer colours than that takes no painting: the windows would show black.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < MinimumDepth)
        Refuse("cannot draw on a display of " + QByteArray::number(screen->depth()) + " bits per pixel (it needs "
               + QByteArray::number(MinimumDepth) + " or more)");
    PassOnHeldMessages();
    usualMessageHandler = qInstallMessageHandler(RunningMessageHandler);
#if TROCELO_X11
    XSetIOErrorHandler(XlibConnectionBroken);
#endif
    return qt;
}

void QtStart::Settle()
{
    if (!fontsAhead)
        return;
    fontsAhead->Finish();
    fontsAhead.reset();
    if (!inputMethodNamed)
        qunsetenv("QT_IM_MODULE");
}

namespace {
// Qt's event reader runs on a thread of its own and sees the connection close whatever the main
// thread is doing; the connection keeps the error from then on.
bool X11ConnectionBroken()
{
#if TROCELO_X11
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection());
#else
    return false;
#endif
}
} // namespace

void QtStart::EndIfDisplayGone()
{
    if (X11ConnectionBroken())
        DisplayGone();
}
