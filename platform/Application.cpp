#include "Application.h"

#include "Accessibility.h"
#include "ClassicLook.h"

#include <QApplication>
#include <QFileInfo>

TApplication* Application = nullptr;

namespace {
// QApplication keeps references to these for its whole life.
int qtArgc = 1;
QByteArray qtProgramName;
char* qtArgv[] = {nullptr, nullptr};
}

TApplication::TApplication(const QString& programPath) : TComponent(nullptr)
{
    qtProgramName = programPath.toLocal8Bit();
    qtArgv[0] = qtProgramName.data();
    qt_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    ClassicLook::Apply();
    Accessibility::Install();
    title_ = TitleFromPath(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationName(title_);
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

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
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
