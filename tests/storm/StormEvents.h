// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The storm's events: what one event is, how it reaches the window (the mouse and the keyboard as
// the window system sees them), and the seeded generator that picks the next one.
//
// Events are delivered the way a window system delivers them (through Qt's window-system interface,
// synchronously, with our own timestamps), and queued work is run without timers, so one seed always
// gives the same storm.
#pragma once

#include "forms/UnitTrocelo.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWindow>

#include <array>
#include <cstdint>
#include <random>

namespace storm {

using Rng = std::mt19937_64;

// ---------------------------------------------------------------------------------------------
// Events

enum class Kind { Move, Press, Release, Key, Resize, Maximize, Restore, Minimize, CloseRequest };

struct Event {
    Kind kind = Kind::Move;
    QPoint at;                         // window coordinates, for the pointer events
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
    QSize size;                        // for Resize
    QString target;                    // what the point was aimed at, for the record

    QString Describe() const
    {
        switch (kind) {
        case Kind::Move: return QStringLiteral("move to %1,%2 (%3)").arg(at.x()).arg(at.y()).arg(target);
        case Kind::Press:
        case Kind::Release:
            return QStringLiteral("%1 button %2 at %3,%4 (%5)")
                .arg(kind == Kind::Press ? "press" : "release")
                .arg(int(button), 0, 16)
                .arg(at.x())
                .arg(at.y())
                .arg(target);
        case Kind::Key:
            return QStringLiteral("key %1%2%3 text \"%4\"")
                .arg(mods & Qt::AltModifier ? "Alt+" : "")
                .arg(mods & Qt::ShiftModifier ? "Shift+" : "")
                .arg(QKeySequence(key).toString())
                .arg(text);
        case Kind::Resize: return QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
        case Kind::Maximize: return QStringLiteral("maximize");
        case Kind::Restore: return QStringLiteral("restore");
        case Kind::Minimize: return QStringLiteral("minimize");
        case Kind::CloseRequest: return QStringLiteral("close request");
        }
        return {};
    }
};

// The mouse and the keyboard as the window system sees them: the pointer's last place, the buttons
// held down, and a clock that only moves forward.
class Input {
public:
    void Send(QWindow* window, const Event& e)
    {
        switch (e.kind) {
        case Kind::Move:
            timestamp_ += 7;
            qt_handleMouseEvent(window, e.at, window->mapToGlobal(e.at), held_, Qt::NoButton, QEvent::MouseMove,
                                Qt::NoModifier, timestamp_);
            pointer_ = e.at;
            break;
        case Kind::Press:
        case Kind::Release: {
            timestamp_ += 53;
            const bool press = e.kind == Kind::Press;
            held_.setFlag(e.button, press);
            qt_handleMouseEvent(window, e.at, window->mapToGlobal(e.at), held_, e.button,
                                press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, Qt::NoModifier,
                                timestamp_);
            pointer_ = e.at;
            break;
        }
        case Kind::Key: SendKey(window, e); break;
        default: break;
        }
    }

    // Lets go of every button, so that the next seed starts from the same mouse.
    void ReleaseAll(QWindow* window)
    {
        for (Qt::MouseButton b : Buttons)
            if (held_ & b) {
                Event e;
                e.kind = Kind::Release;
                e.button = b;
                e.at = pointer_;
                Send(window, e);
            }
    }
    // A pause long enough that nothing before it can make a double click with what follows.
    void Pause() { timestamp_ += 10000; }

    Qt::MouseButtons Held() const { return held_; }
    QPoint Pointer() const { return pointer_; }
    void SetPointer(QPoint p) { pointer_ = p; }

    static constexpr std::array<Qt::MouseButton, 5> Buttons{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                            Qt::BackButton, Qt::ForwardButton};

private:
    void SendKey(QWindow* window, const Event& e)
    {
        // Modifier keys go down first and come up last, as on a keyboard.
        struct Mod {
            Qt::KeyboardModifier mod;
            int key;
        };
        static constexpr Mod mods[] = {{Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
        Qt::KeyboardModifiers down;
        for (const Mod& m : mods)
            if (e.mods & m.mod) {
                qt_handleKeyEvent(window, QEvent::KeyPress, m.key, down);
                down |= m.mod;
            }
        QPointer<QWindow> alive(window);
        qt_handleKeyEvent(window, QEvent::KeyPress, e.key, e.mods, e.text);
        // The press may have closed the window; a window system still sends the release to it.
        if (alive)
            qt_handleKeyEvent(window, QEvent::KeyRelease, e.key, e.mods, e.text);
        for (auto it = std::rbegin(mods); it != std::rend(mods); ++it)
            if (alive && (e.mods & it->mod)) {
                down &= ~it->mod;
                qt_handleKeyEvent(window, QEvent::KeyRelease, it->key, down);
            }
    }

    Qt::MouseButtons held_;
    QPoint pointer_{-50, -50};
    int timestamp_ = 1000;
};

// Runs what the event left queued (re-layouts, scroll bars shown or hidden, repaints) without firing
// timers, so that a storm depends on its seed alone and not on how fast the machine is.
void Settle();

// Picks the storm's events from one seeded stream of random numbers: pointer motion (inside,
// outside, over each control and each scroll bar), press and release of any mouse button, key
// presses, resizes from tiny to huge, maximize, restore, minimize and close requests.
class EventGenerator {
public:
    explicit EventGenerator(std::uint64_t seed) : rng_(seed) {}

    // The next event for the window as it stands, with the mouse as it is.
    Event Next(TFormTrocelo& form, const Input& input);

    // Draws from the same stream (the scroll bar menus' choices come from it too).
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

private:
    QPoint PointIn(const QRect& r);
    QPoint RandomPoint(TFormTrocelo& form, QString& target);
    Event RandomKey(TFormTrocelo& form);
    QSize RandomSize();

    Rng rng_;
};

} // namespace storm
