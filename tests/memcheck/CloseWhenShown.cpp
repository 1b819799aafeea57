// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// Loaded into the real program by the memcheck run (LD_PRELOAD), so that the program as shipped
// can go from start-up to its end on its own: once the story window is on the screen, this sends
// it what a window manager's close box sends. The program itself has no switch for that.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace {

class CloseWhenShown : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || done_)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || window->title() != QLatin1String("FormTrocelo"))
            return false;
        done_ = true;
        // After the expose has been handled and the window painted: the loop's next turn.
        QPointer<QWindow> target(window);
        QMetaObject::invokeMethod(
            this,
            [target] {
                if (!target)
                    return;
                QCloseEvent close;
                QCoreApplication::sendEvent(target, &close);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool done_ = false;
};

void Install()
{
    auto* closer = new CloseWhenShown(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(closer);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
