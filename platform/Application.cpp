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
#include "QtStart.h"
#include "TeardownBound.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QImage>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

TApplication* Application = nullptr;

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
    qt_ = QtStart::Start(programPath);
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
    QtStart::Settle();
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

void TApplication::EndIfDisplayGone() { QtStart::EndIfDisplayGone(); }

void TApplication::Run()
{
    if (terminated_)
        return;
    EndIfDisplayGone();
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

namespace {

// A launcher may start the program with a standard stream closed. The next file opened would take
// that number (the X connection, say, or the session bus), and whatever Qt writes to the stream
// would go into it: each closed one is opened on /dev/null before anything else opens a file.
void OpenClosedStandardStreams()
{
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            dup2(opened, stream);
            close(opened);
        }
    }
}

} // namespace

int RunProgram(const char* programPath, const char* language, const char* desktopEntry,
               const std::function<void()>& mainBlock)
{
    OpenClosedStandardStreams();
    // A display that goes away leaves a write to its connection failing, which is how the
    // platform hears of it and ends the program in one line; by default the write's SIGPIPE would
    // end it first, silently.
    std::signal(SIGPIPE, SIG_IGN);
    // The desktop entry its windows belong to: Qt names it to the window system (the Wayland app
    // id; _KDE_NET_WM_DESKTOP_FILE on X11, where the entry's StartupWMClass matches WM_CLASS).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopEntry));
    // Made before the application, so that it goes after it: it bounds the application's close.
    TeardownBound closing;
    TApplication application(QString::fromLocal8Bit(programPath));
    // The language of every text the program shows; assistive technology reads it from the
    // application's locale.
    QLocale::setDefault(QLocale(QString::fromLatin1(language)));
    const int status = RunMainBlock(mainBlock);
    // On Wayland, Qt's close of its connection may hang for good (see TeardownBound); it takes a
    // few milliseconds otherwise.
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        closing.Arm(status, std::chrono::seconds(3));
    return status;
}
