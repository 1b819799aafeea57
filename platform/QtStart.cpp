// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "QtStart.h"

#include "ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <utility>
#include <vector>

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

// Fontconfig's own set-up, reading its configuration files and the caches of the installed
// fonts, is the longest single step of a Qt program's start and needs nothing of Qt: it runs on a
// thread of its own while Qt connects to the window system, and Qt's font database, the first
// thing the program's windows ask for, finds it done. Qt's own call to set fontconfig up then
// returns at once; without the thread it would do the same work itself, later.
//
// Fontconfig reads the environment as it goes, and the environment is not safe to read while
// another thread changes it. As Qt starts it changes the environment only to take a launcher's
// startup notice out of it (DESKTOP_STARTUP_ID on X11, XDG_ACTIVATION_TOKEN on Wayland): given
// one of those, fontconfig is set up by Qt, in order, as without the thread.
class FontconfigSetUp {
public:
    FontconfigSetUp()
    {
        if (!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID") && !qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
            thread_ = std::thread([] { FcInit(); });
    }
    ~FontconfigSetUp() { Finish(); }
    FontconfigSetUp(const FontconfigSetUp&) = delete;
    FontconfigSetUp& operator=(const FontconfigSetUp&) = delete;

    void Finish()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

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
    // would load its compose plug-in); the variable is gone again once Qt has read it. An input
    // method the user names stays theirs.
    const bool inputMethodNamed = qEnvironmentVariableIsSet("QT_IM_MODULE");
    if (!inputMethodNamed)
        qputenv("QT_IM_MODULE", "none");
    FontconfigSetUp fonts;
    const QtMessageHandler usual = qInstallMessageHandler(StartingMessageHandler);
    auto qt = std::make_unique<LoopApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(usual);
    fonts.Finish();
    if (!inputMethodNamed)
        qunsetenv("QT_IM_MODULE");
    // A display of fewer colours than that takes no painting: the windows would show black.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < MinimumDepth)
        Refuse("cannot draw on a display of " + QByteArray::number(screen->depth()) + " bits per pixel (it needs "
               + QByteArray::number(MinimumDepth) + " or more)");
    PassOnHeldMessages();
    return qt;
}
