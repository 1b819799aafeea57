// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

// What is known of a window's frame as the window is about to be shown.
struct FrameAtShow {
    enum class Known {
        None,    // it has none: a borderless window, or a display without a window manager
        Told,    // the window system told it before the window was mapped
        Unknown, // it is told only once the window is on the screen
    };
    Known known = Known::None;
    // The frame told (Told).
    QMargins frame;
    bool operator==(const FrameAtShow&) const = default;
};

// The frame the window system puts around one top-level window (the margins a window manager
// adds), in the window's logical pixels: the one place the program learns it, for a form that
// places itself by its outer bounds. On X11 the window manager tells it (X11Window.h), and tells it
// before the map only when asked; elsewhere, and in a build without X11, Qt's own frame margins.
//
// What a window manager says it can do is read once for each manager that takes the screen. One
// that says it answers the question before the map but lets a question go unanswered for
// AnswerTime (Debian 12's fluxbox, 1.3.5, lists it and never answers) is not asked again, nor
// waited for, while it manages the screen; another that replaces it is asked afresh. Whether it
// answers can be asked before the program has a framed window at all (AskForWindowsToCome), so
// that the first framed window's show finds it known, or has less of the wait left.
class WindowFrame {
public:
    explicit WindowFrame(QWidget& window) : window_(window) {}

    // Asks the window manager, where it says it tells frames before the map and has not yet
    // shown whether it does, for the frame of a window of the program's own that is never shown
    // (X11Window.h), on behalf of the framed windows to come: for a borderless window's show, which
    // asks nothing for itself. Until that question is answered or its AnswerTime is up, no window
    // asks its own; one not answered in time makes the manager silent.
    static void AskForWindowsToCome();
    // Asks ahead for the frame the window will have when it maps, where the window system tells
    // it only when asked, so that the answer is in by the time the window is shown. Makes the
    // native window then. Asks nothing while the question for the windows to come is open.
    void AskAhead();
    // The frame the unmapped window will have when it maps: the answer to the question asked
    // ahead (asked now if it was not), waited for until AnswerTime after the question at most.
    // While the question for the windows to come is open, its answer is waited for first (until
    // its own AnswerTime): none in time, and the window is not asked at all.
    FrameAtShow BeforeMap();
    // The frame around the window now.
    QMargins Now() const;
    // Whether the whole of the mapped window shows: its frame is mapped and holds all of it, so
    // that what it draws is kept (X11Window.h); true elsewhere.
    bool WhollyShown() const;
    // Takes from the unmapped native window the window manager's requests to redraw after a
    // resize (X11Window.h); nothing elsewhere.
    void NoRedrawRequests();

    // Calls `changed` whenever the window system tells a new frame for one of the program's
    // top-level windows, where it tells that at all (installed once; later calls do nothing).
    static void Watch(std::function<void(QWidget* window)> changed);

    // How long a window manager has to answer the question before the map (it answers within
    // milliseconds).
    static constexpr std::chrono::milliseconds AnswerTime{200};

private:
    // A question asked of a window manager and not yet read.
    struct Question {
        int manager = 0; // the window managers the program has met, counted
        QDeadlineTimer answerBy;
    };

    bool Framed() const;
    Question Ask(int manager);

    QWidget& window_;
    std::optional<Question> question_;
};
