// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Application.h"

#include "Accessibility.h"
#include "ClassicLook.h"
#include "ErrorBox.h"
#include "Form.h"
#include "Keyboard.h"
#include "Image.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QImage>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

TApplication* Application = nullptr;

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

// Ends the message loop when the main window closes.
class TApplication::MainFormWatch : public QObject {
public:
    explicit MainFormWatch(TApplication& application) : application_(application) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && application_.mainForm_ && watched == application_.mainForm_)
            application_.Terminate();
        return false;
    }

private:
    TApplication& application_;
};

TApplication::TApplication(const QString& programPath) : TComponent(nullptr)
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
    const QtMessageHandler usual = qInstallMessageHandler(StartingMessageHandler);
    qt_ = std::make_unique<LoopApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(usual);
    if (!inputMethodNamed)
        qunsetenv("QT_IM_MODULE");
    // A display of fewer colours than that takes no painting: the windows would show black.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < MinimumDepth)
        Refuse("cannot draw on a display of " + QByteArray::number(screen->depth()) + " bits per pixel (it needs "
               + QByteArray::number(MinimumDepth) + " or more)");
    PassOnHeldMessages();
    QApplication::setQuitOnLastWindowClosed(false);
    ClassicLook::Apply();
    Accessibility::Install();
    KeyboardRules::Install();
    title_ = TitleFromPath(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(title_);
    // The program's icon, stored with it as "MAINICON", on every window it shows. Read as the PNG
    // it is: given the suffix-less name, QIcon would look its type up in the MIME database and ask
    // the icon-engine and image plug-ins first, milliseconds before the splash can show.
    const QImage icon = ReadStoredPicture(QStringLiteral(":/MAINICON"), "png");
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    Application = this;
}

TApplication::~TApplication()
{
    // The windows go before Qt does.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Run()
{
    if (terminated_)
        return;
    if (mainForm_)
        mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::Adopt(TForm* form)
{
    // Told by the form's own QObject as it goes, so long as Qt (and this object) lives.
    QObject::connect(form, &QObject::destroyed, qt_.get(), [this, form] { FormDestroyed(form); });
    if (mainForm_)
        return;
    mainForm_ = form;
    if (!mainFormWatch_)
        mainFormWatch_ = std::make_unique<MainFormWatch>(*this);
    form->installEventFilter(mainFormWatch_.get());
}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
    auto gone = std::stable_partition(references_.begin(), references_.end(),
                                      [form](const auto& entry) { return entry.first != form; });
    for (auto it = gone; it != references_.end(); ++it)
        it->second();
    references_.erase(gone, references_.end());
}

QString TApplication::TitleFromPath(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

int RunMainBlock(const std::function<void()>& mainBlock)
{
    try {
        mainBlock();
    } catch (...) {
        ErrorBox::Report(ErrorBox::ForStartup(std::current_exception()));
        return 1;
    }
    return 0;
}

int RunProgram(const char* programPath, const char* language, const std::function<void()>& mainBlock)
{
    TApplication application(QString::fromLocal8Bit(programPath));
    // The language of every text the program shows; assistive technology reads it from the
    // application's locale.
    QLocale::setDefault(QLocale(QString::fromLatin1(language)));
    return RunMainBlock(mainBlock);
}
