// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// startup_probe: runs the program's real start-up (the same main block, on a fresh application
// object) with hooks that write down what happens, one line each on standard output, so that a
// test can read the order of events and the exit code. Error boxes are written down instead of
// shown. Test use only:
//
//   startup_probe order                  the whole start-up; the story window is closed by the loop
//   startup_probe fail-at STEP KIND      an error of KIND (EReadError, std, other) raised once STEP is done
//   startup_probe fail-handler           João's click handler raises an error, twice; then closed
//   startup_probe faces                  the face each of the splash's labels is drawn in, once the
//                                        splash is made, and the input method the environment
//                                        names to Qt then; then ends
#include "platform/Application.h"
#include "app/BusyDelay.h"
#include "platform/ErrorBox.h"
#include "platform/Exception.h"
#include "app/Startup.h"
#include "forms/UnitSplash.h"
#include "forms/UnitTrocelo.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Visible()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << w->windowTitle();
    names.sort();
    return names.isEmpty() ? QStringLiteral("-") : names.join(',');
}

QString State()
{
    return QStringLiteral("splash=%1 story=%2 visible=%3")
        .arg(SplashForm ? "set" : "null", FormTrocelo ? "set" : "null", Visible());
}

// Every window's showing, hiding and destruction, in the order they happen.
class WindowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            Say(QStringLiteral("%1 %2").arg(event->type() == QEvent::Show ? "show" : "hide", w->windowTitle()));
            if (event->type() == QEvent::Show && !watchedForDestruction_.contains(w)) {
                watchedForDestruction_ << w;
                const QString title = w->windowTitle();
                connect(w, &QObject::destroyed, [title] { Say("destroyed " + title); });
            }
        }
        return false;
    }

private:
    QList<QWidget*> watchedForDestruction_;
};

[[noreturn]] void Raise(const std::string& kind, const std::string& where)
{
    if (kind == "EReadError")
        throw EReadError("test failure after " + where);
    if (kind == "std")
        throw std::runtime_error("test failure after " + where);
    throw 42;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string failAt = argc > 2 ? argv[2] : "";
    const std::string kind = argc > 3 ? argv[3] : "";

    ErrorBox::SetReporter([](const TErrorBox& box) {
        Say(QStringLiteral("box caption=%1 icon=%2 text=%3")
                .arg(box.Caption)
                .arg(box.Icon == QMessageBox::Critical ? "error" : "other")
                .arg(box.Text));
    });

    Startup::Hooks hooks;
    hooks.Delay = [](std::int32_t count) {
        Say(QStringLiteral("wait %1 %2").arg(count).arg(State()));
        BusyDelay(0);
    };
    hooks.StepDone = [&](Startup::Step step) {
        const QString name = QString::fromLatin1(Startup::StepName(step));
        Say(QStringLiteral("step %1 %2").arg(name, State()));
        if (step == Startup::Step::CreateSplash)
            qApp->installEventFilter(new WindowWatch(qApp));
        if (mode == "faces" && step == Startup::Step::CreateSplash) {
            const std::pair<const char*, const TLabel*> labels[] = {{"Label4", SplashForm->Label4},
                {"Label5", SplashForm->Label5}, {"Label6", SplashForm->Label6}, {"Label7", SplashForm->Label7},
                {"Label1", SplashForm->Label1}};
            for (const auto& [name, label] : labels)
                Say(QStringLiteral("face %1 %2").arg(QLatin1StringView(name), QFontInfo(label->font()).family()));
            Say(QStringLiteral("input-method %1").arg(qEnvironmentVariableIsSet("QT_IM_MODULE")
                                                          ? qEnvironmentVariable("QT_IM_MODULE")
                                                          : QStringLiteral("unset")));
            std::_Exit(0);
        }
        if (mode == "fail-at" && name.toStdString() == failAt)
            Raise(kind, failAt);
        if (mode == "fail-handler" && step == Startup::Step::CreateForm)
            FormTrocelo->Button1->OnClick = [](TObject*) { throw Exception("Não foi desta vez."); };
        if (step == Startup::Step::FreeSplash) {
            // Runs once the loop has started.
            QTimer::singleShot(0, [&] {
                Say(QStringLiteral("loop %1 maximized=%2 main=%3")
                        .arg(State())
                        .arg(FormTrocelo->WindowState() == TWindowState::wsMaximized)
                        .arg(Application->MainForm() == FormTrocelo));
                if (mode == "fail-handler") {
                    QTest::mouseClick(FormTrocelo->Button1, Qt::LeftButton);
                    QTest::mouseClick(FormTrocelo->Button1, Qt::LeftButton);
                    // The loop goes on: the next button's own handler still answers.
                    FormTrocelo->Button2->SetEnabled(true);
                    QTest::mouseClick(FormTrocelo->Button2, Qt::LeftButton);
                    Say(QStringLiteral("after message=%1").arg(FormTrocelo->Label2->Caption()));
                }
                FormTrocelo->Close();
            });
        }
    };
    return RunProgram(argv[0], Startup::Language, Startup::DesktopEntry, [&] { Startup::MainBlock(hooks); });
}
