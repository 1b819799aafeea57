// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "WindowFrame.h"

#if TROCELO_X11
#include "X11Window.h"
#endif

#include <QThread>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

// Qt's own idea of the frame: known on most window systems as soon as the native window exists.
QMargins QtFrame(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

#if TROCELO_X11
// The window manager of the screen as the program knows it: what it says it can do, read when
// it was met, and what it has done since.
struct KnownManager {
    X11Window::Manager manager;
    // The window managers met so far, counted: a question is for the one it was asked of.
    int number = 0;
    bool tellsBeforeMap = false;
    // It has answered a question before the map.
    bool answers = false;
    // It let a question before the map go unanswered.
    bool silent = false;
    // The question asked for the framed windows to come (WindowFrame::AskForWindowsToCome), while
    // it is open: when it must be answered by.
    std::optional<QDeadlineTimer> standInAnswerBy;
};

// The window manager that manages the screen now; nothing where none runs. What was known of a
// manager that another has replaced is forgotten, the question asked of it for the windows to
// come with it.
KnownManager* ScreenManager()
{
    static std::optional<KnownManager> known;
    static int met = 0;
    const auto now = X11Window::ScreenManager();
    if (!now) {
        known.reset();
        return nullptr;
    }
    if (!known || known->manager != *now) {
        known.emplace();
        known->manager = *now;
        known->number = ++met;
        known->tellsBeforeMap = X11Window::TellsFrameBeforeMap();
    }
    return &*known;
}

// Reads the answer to the question asked for the windows to come, if it is open: an answer proves
// that the manager answers; none by its time makes it silent.
void HearStandIn(KnownManager& manager)
{
    if (!manager.standInAnswerBy)
        return;
    // Whether the time was up is read before the answer, so that an answer in time is never
    // missed.
    const bool late = manager.standInAnswerBy->hasExpired();
    if (X11Window::StandInFrameTold())
        manager.answers = true;
    else if (late)
        manager.silent = true;
    else
        return;
    manager.standInAnswerBy.reset();
}
#endif

} // namespace

bool WindowFrame::Framed() const { return !(window_.windowFlags() & Qt::FramelessWindowHint); }

WindowFrame::Question WindowFrame::Ask([[maybe_unused]] int manager)
{
#if TROCELO_X11
    // The question names the native window: made now, if it is not yet.
    window_.winId();
    X11Window::AskFrame(window_);
#endif
    return {manager, QDeadlineTimer(AnswerTime)};
}

void WindowFrame::AskForWindowsToCome()
{
#if TROCELO_X11
    if (!X11Window::Active())
        return;
    KnownManager* manager = ScreenManager();
    if (!manager || !manager->tellsBeforeMap || manager->answers || manager->silent || manager->standInAnswerBy)
        return;
    X11Window::AskFrameForStandIn();
    manager->standInAnswerBy = QDeadlineTimer(AnswerTime);
#endif
}

void WindowFrame::AskAhead()
{
    question_.reset();
#if TROCELO_X11
    if (!Framed() || !X11Window::Active())
        return;
    KnownManager* manager = ScreenManager();
    if (!manager || !manager->tellsBeforeMap)
        return;
    HearStandIn(*manager);
    // While the question for the windows to come is open, the manager may yet prove silent: this
    // window's question waits for it (BeforeMap).
    if (!manager->silent && !manager->standInAnswerBy)
        question_ = Ask(manager->number);
#endif
}

FrameAtShow WindowFrame::BeforeMap()
{
    using enum FrameAtShow::Known;
    [[maybe_unused]] const std::optional<Question> asked = std::exchange(question_, std::nullopt);
    if (!Framed())
        return {None, {}};
#if TROCELO_X11
    if (X11Window::Active()) {
        KnownManager* manager = ScreenManager();
        if (!manager)
            return {None, {}};
        if (!manager->tellsBeforeMap)
            return {Unknown, {}};
        // A question asked of a window manager that has gone since is none for this one.
        std::optional<Question> question = asked && asked->manager == manager->number ? asked : std::nullopt;
        // Read straight from the server, so that no event is handled before the window is shown.
        while (true) {
            if (question) {
                const bool late = question->answerBy.hasExpired();
                if (const auto told = X11Window::Frame(window_)) {
                    manager->answers = true;
                    return {Told, *told};
                }
                if (late) {
                    manager->silent = true;
                    return {Unknown, {}};
                }
            }
            HearStandIn(*manager);
            if (manager->silent)
                return {Unknown, {}};
            // This window is asked once the manager is not waited for on another question.
            if (!question && !manager->standInAnswerBy) {
                question = Ask(manager->number);
                continue;
            }
            QThread::usleep(200);
        }
    }
#endif
    // Elsewhere the platform knows the frame as soon as the native window exists, or never.
    const QMargins frame = QtFrame(window_);
    return frame.isNull() ? FrameAtShow{None, {}} : FrameAtShow{Told, frame};
}

QMargins WindowFrame::Now() const
{
    if (!Framed())
        return {};
#if TROCELO_X11
    if (const auto told = X11Window::Frame(window_))
        return *told;
#endif
    return QtFrame(window_);
}

bool WindowFrame::WhollyShown() const
{
#if TROCELO_X11
    return X11Window::WhollyShownInItsFrame(window_);
#else
    return true;
#endif
}

void WindowFrame::NoRedrawRequests()
{
#if TROCELO_X11
    X11Window::NoRedrawRequests(window_);
#endif
}

void WindowFrame::Watch([[maybe_unused]] std::function<void(QWidget* window)> changed)
{
#if TROCELO_X11
    X11Window::Watch(std::move(changed));
#endif
}
