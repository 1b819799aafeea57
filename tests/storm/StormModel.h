// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// The storm's model of the story window and its checks: what one window looks like at one moment,
// what happened inside it during one event, and the checks after every event against what the story
// rules and the layout allow. The first breach stops the seed and names it.
//
// Scrolling is tracked, not forbidden: random clicks land on the scroll bars, and scrolling moves every
// control by the scrolled amount, so each control's expected place is its previous place less the
// change of the scroll position, plus the flee steps it took in between.
#pragma once

#include "StormEvents.h"
#include "forms/UnitTrocelo.h"

#include <QFont>
#include <QMenu>
#include <QMessageBox>
#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace storm {

// ---------------------------------------------------------------------------------------------
// What one window looks like at one moment

struct ControlState {
    TControl* control = nullptr;
    bool direct = false;               // stands on the window itself (scrolls), not on a panel
    QPoint pos;
    QSize size;
    bool enabled = false;
    bool visible = false;
    QString caption;
    TFont font;
    QFont qfont;
};

struct Snapshot {
    std::vector<ControlState> controls;
    QPoint scroll;
    QString message;
    QString windowCaption;
    bool visible = false;
};

QPoint ScrollOf(TForm& form);

// The window's controls (depth first, in creation order) and what the checks compare of them.
Snapshot Take(TFormTrocelo& form);

// The chain's stage from the enabled flags, or -1 when they are no stage of the chain.
int StageOf(const TFormTrocelo& f);

// ---------------------------------------------------------------------------------------------
// What happened inside the window during one event, as Qt delivered it

struct Trigger {
    TButton* button = nullptr;
    bool click = false;                // a click; otherwise a mouse move delivered to the button
    bool enabled = false;
    QPoint pos;                        // the button's place when the move reached it
    QPoint scroll;
    QSize outer;                       // the window's outer size at that moment, from the window system
};

class Observer : public QObject {
public:
    explicit Observer(TFormTrocelo& form) : form_(form)
    {
        for (TButton* b : {form.Button1, form.Button2, form.Button5, static_cast<TButton*>(form.BitBtn1)})
            connect(b, &QAbstractButton::clicked, this, [this, b] {
                triggers.push_back({b, true, b->isEnabled(), {b->Left(), b->Top()}, ScrollOf(form_), {}});
            });
        form.Button3->installEventFilter(this);
        form.Button4->installEventFilter(this);
        form.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && (watched == form_.Button3 || watched == form_.Button4)) {
            auto* b = static_cast<TButton*>(static_cast<QPushButton*>(watched));
            // The outer size as the window system has it, frame and caption bar included.
            const QSize outer = form_.windowHandle() ? form_.windowHandle()->frameGeometry().size() : QSize();
            triggers.push_back({b, false, b->isEnabled(), {b->Left(), b->Top()}, ScrollOf(form_), outer});
        } else if (event->type() == QEvent::Close && watched == &form_) {
            ++closeEvents;
        }
        return false;
    }

    void Clear()
    {
        triggers.clear();
        closeEvents = 0;
    }

    std::vector<Trigger> triggers;
    int closeEvents = 0;

private:
    TFormTrocelo& form_;
};

// Windows that open on top of the story window. Qt's scroll bars open their context menu on a right
// press and run it in a nested loop until it closes; inside that loop the person picks one of its
// items by the keyboard or lets it go with Escape, as a person would. Any other window (an error box)
// is a breach: it is noted and closed.
class Popups : public QObject {
public:
    explicit Popups(std::function<int(int, int)> uniform) : uniform_(std::move(uniform))
    {
        qApp->installEventFilter(this);
    }
    ~Popups() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || dynamic_cast<TForm*>(w))
            return false;
        QPointer<QWidget> opened(w);
        // Runs inside the nested loop that the window's opener is about to enter.
        QMetaObject::invokeMethod(this, [this, opened] { Handle(opened, 0); }, Qt::QueuedConnection);
        return false;
    }

    int menus = 0;
    std::optional<QString> unexpected;

private:
    void Key(QWidget* w, int key, const QString& text = {})
    {
        if (QWindow* window = w->windowHandle()) {
            qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
    }

    void Handle(QPointer<QWidget> w, int attempt)
    {
        if (!w || !w->isVisible())
            return;
        auto* menu = qobject_cast<QMenu*>(w.data());
        if (!menu) {
            QString text = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w.data()))
                text += ": " + box->text();
            if (!unexpected)
                unexpected = QStringLiteral("a %1 window opened (%2)").arg(w->metaObject()->className(), text);
            w->close();
            return;
        }
        if (attempt == 0)
            ++menus;
        if (attempt < 3 && uniform_(0, 9) < 7) {
            // Down to one of the items, then Return.
            const int downs = uniform_(1, std::max(1, int(menu->actions().size())));
            for (int i = 0; i < downs && menu->isVisible(); ++i)
                Key(menu, Qt::Key_Down);
            if (menu->isVisible())
                Key(menu, Qt::Key_Return, "\r");
        } else if (attempt < 4) {
            Key(menu, Qt::Key_Escape, "\x1b");
        } else {
            menu->close();
        }
        if (w && w->isVisible())
            QMetaObject::invokeMethod(this, [this, w, attempt] { Handle(w, attempt + 1); }, Qt::QueuedConnection);
    }

    std::function<int(int, int)> uniform_;
};

// ---------------------------------------------------------------------------------------------
// The storm

struct Totals {
    long long events = 0;
    long long closes = 0;
    long long fleeSteps = 0;
    long long jumps = 0;
    long long menus = 0;
    long long landings = 0;            // times the pointer came to rest on an enabled fleeing button
    long long scrolls = 0;             // events after which the client area stood scrolled otherwise
    std::array<long long, 5> eventsAtStage{};

    void Add(const Totals& o)
    {
        events += o.events;
        closes += o.closes;
        fleeSteps += o.fleeSteps;
        jumps += o.jumps;
        menus += o.menus;
        landings += o.landings;
        scrolls += o.scrolls;
        for (size_t i = 0; i < eventsAtStage.size(); ++i)
            eventsAtStage[i] += o.eventsAtStage[i];
    }
    std::string Line() const
    {
        return QStringLiteral("events %1, closes %2, flee steps %3, jumps %4 (landings on a fleeing button %11, "
                              "scroll moves %12, scroll bar menus %10; events at stage 0..4: %5 %6 %7 %8 %9)")
            .arg(events)
            .arg(closes)
            .arg(fleeSteps)
            .arg(jumps)
            .arg(eventsAtStage[0])
            .arg(eventsAtStage[1])
            .arg(eventsAtStage[2])
            .arg(eventsAtStage[3])
            .arg(eventsAtStage[4])
            .arg(menus)
            .arg(landings)
            .arg(scrolls)
            .toStdString();
    }
};
// The master's line for a button of the chain, or null.
const char* LineOf(const TFormTrocelo& f, const TButton* b);

// One seed's storm on a fresh story window: sends each event and checks the window after it.
class Storm {
public:
    Storm(std::uint64_t seed, long long events, bool trace);

    // Runs the seed; returns the breach it found, or nothing.
    std::optional<QString> Run();

    Totals Counted() const;
    long long Index() const { return index_; }
    const std::deque<QString>& Recent() const { return recent_; }

private:
    void OpenWindow();

    void CloseWindow();

    // A fresh window is the laid-out one: the first fresh window of the run is the reference.
    std::optional<QString> CheckFresh();

    // ---- sending one event and checking what came of it

    void Send(const Event& e);

    std::optional<QString> Apply(const Event& e);

    std::optional<QString> CheckTriggers(const std::vector<Trigger>& triggers, TButton* mustFlee);

    // The chain and the message line.
    std::optional<QString> CheckStory(const std::vector<Trigger>& triggers);

    static bool Jumped(QPoint from, QPoint to) { return to.y() != from.y() - 10 || to.x() != from.x() - 10; }

    static QPoint FleeFrom(QPoint p, QSize button, QSize outer);

    // Places, sizes, captions and fonts: nothing changes but what scrolling and the flee step move.
    std::optional<QString> CheckPlaces(const std::vector<Trigger>& triggers);

    // The scroll range covers the controls that reach past the client area, and no more.
    std::optional<QString> CheckScrollRange();

    EventGenerator generator_;
    long long events_;
    bool trace_;
    long long index_ = -1;
    Input input_;
    std::unique_ptr<TFormTrocelo> form_;
    std::unique_ptr<Observer> observer_;
    QWindow* window_ = nullptr;
    Snapshot before_;
    int stage_ = 0;
    Totals totals_;
    std::deque<QString> recent_;
    Popups popups_;
};

} // namespace storm
