// Random event storms on the real story window, on Qt's offscreen platform.
//
// Each seed drives a fresh story window with a stream of events of every kind a person or a window
// system can send it: pointer motion (inside, outside, over each control and each scroll bar), press
// and release of any mouse button, key presses, resizes from tiny to huge, maximize, restore,
// minimize and close requests. After every event the whole window is checked against what the story
// rules and the layout allow; the first breach stops the seed and names it, with the events that led
// there, so the seed can be replayed alone:
//
//     storm_test --seed 42            (or TROCELO_STORM_SEED=42 storm_test)
//     storm_test --seed 42 --trace    (prints every event as it is sent)
//
// Scrolling is tracked, not forbidden: random clicks land on the scroll bars, and scrolling moves every
// control by the scrolled amount, so each control's expected place is its previous place less the
// change of the scroll position, plus the flee steps it took in between.
//
// Events are delivered the way a window system delivers them (through Qt's window-system interface,
// synchronously, with our own timestamps), and queued work is run without timers, so one seed always
// gives the same storm.

#include "StoryRules.h"
#include "UnitTrocelo.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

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
void Settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    QCoreApplication::sendPostedEvents();
}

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

QString CaptionOf(TControl* c)
{
    if (auto* b = dynamic_cast<TButton*>(c))
        return b->Caption();
    if (auto* l = dynamic_cast<TLabel*>(c))
        return l->Caption();
    return {};
}

QPoint ScrollOf(TForm& form) { return {form.horizontalScrollBar()->value(), form.verticalScrollBar()->value()}; }

Snapshot Take(TFormTrocelo& form)
{
    Snapshot s;
    auto add = [&s](auto& self, const TWinControl& parent, bool direct) -> void {
        for (TControl* c : parent.Controls()) {
            ControlState st;
            st.control = c;
            st.direct = direct;
            st.pos = {c->Left(), c->Top()};
            st.size = {c->Width(), c->Height()};
            st.enabled = c->Enabled();
            st.visible = c->Visible();
            st.caption = CaptionOf(c);
            st.font = c->Font();
            st.qfont = c->Widget()->font();
            s.controls.push_back(st);
            if (auto* holder = dynamic_cast<TWinControl*>(c))
                self(self, *holder, false);
        }
    };
    add(add, form, true);
    s.scroll = ScrollOf(form);
    s.message = form.Label2->Caption();
    s.windowCaption = form.Caption();
    s.visible = form.isVisible();
    return s;
}

// The chain's stage from the enabled flags, or -1 when they are no stage of the chain.
int StageOf(const TFormTrocelo& f)
{
    const bool flags[] = {f.Button1->Enabled(), f.Button2->Enabled(), f.Button5->Enabled(), f.Button3->Enabled(),
                          f.Button4->Enabled()};
    int enabled = 0;
    while (enabled < 5 && flags[enabled])
        ++enabled;
    for (int i = enabled; i < 5; ++i)
        if (flags[i])
            return -1;
    return enabled - 1;
}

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

const char* LineOf(const TFormTrocelo& f, const TButton* b)
{
    if (b == f.Button1) return StoryRules::JoaoLine;
    if (b == f.Button2) return StoryRules::JoseLine;
    if (b == f.Button5) return StoryRules::DinizLine;
    if (b == f.Button3) return StoryRules::NicolauLine;
    if (b == f.Button4) return StoryRules::JacintoLine;
    return nullptr;
}

class Storm {
public:
    Storm(std::uint64_t seed, long long events, bool trace)
        : rng_(seed), events_(events), trace_(trace), popups_([this](int lo, int hi) { return Uniform(lo, hi); })
    {
    }

    // Runs the seed; returns the breach it found, or nothing.
    std::optional<QString> Run()
    {
        OpenWindow();
        if (auto breach = CheckFresh())
            return breach;
        for (long long n = 0; n < events_; ++n) {
            index_ = n;
            const Event e = Next();
            if (auto breach = Apply(e))
                return breach;
        }
        input_.ReleaseAll(window_);
        Settle();
        CloseWindow();
        return std::nullopt;
    }

    Totals Counted() const
    {
        Totals t = totals_;
        t.menus = popups_.menus;
        return t;
    }
    long long Index() const { return index_; }
    const std::deque<QString>& Recent() const { return recent_; }

private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    void OpenWindow()
    {
        form_.reset(TForm::Create<TFormTrocelo>(Application));
        form_->Show();
        if (!QTest::qWaitForWindowExposed(form_.get()))
            std::fprintf(stderr, "storm: the story window was never exposed\n");
        QApplication::setActiveWindow(form_.get());
        Settle();
        window_ = form_->windowHandle();
        observer_ = std::make_unique<Observer>(*form_);
        before_ = Take(*form_);
        stage_ = StageOf(*form_);
        input_.Pause();
    }

    void CloseWindow()
    {
        observer_.reset();
        form_.reset();
        window_ = nullptr;
        Settle();
    }

    // A fresh window is the laid-out one: the first fresh window of the run is the reference.
    std::optional<QString> CheckFresh()
    {
        if (!form_->isVisible())
            return QStringLiteral("a fresh window is not shown");
        if (StageOf(*form_) != 0)
            return QStringLiteral("a fresh window opens at stage %1").arg(StageOf(*form_));
        if (!form_->Label2->Caption().isEmpty())
            return QStringLiteral("a fresh window opens with the message \"%1\"").arg(form_->Label2->Caption());
        if (before_.scroll != QPoint())
            return QStringLiteral("a fresh window opens scrolled");
        static std::optional<Snapshot> reference;
        if (!reference) {
            reference = before_;
            return std::nullopt;
        }
        for (size_t i = 0; i < before_.controls.size(); ++i) {
            const ControlState& a = reference->controls[i];
            const ControlState& b = before_.controls[i];
            if (a.pos != b.pos || a.size != b.size || a.caption != b.caption || a.enabled != b.enabled ||
                !(a.font == b.font))
                return QStringLiteral("a fresh window's %1 differs from the first one's").arg(b.control->Name());
        }
        return std::nullopt;
    }

    // ---- the next random event

    QPoint PointIn(const QRect& r)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return r.topLeft();
        return {Uniform(r.left(), r.right()), Uniform(r.top(), r.bottom())};
    }

    QPoint RandomPoint(QString& target)
    {
        const QSize size = form_->size();
        const int pick = Uniform(0, 99);
        if (pick < 40) {
            // Over one of the window's controls, the fleeing ones most of all.
            // Once they can flee, the fleeing buttons draw the pointer most.
            std::vector<TControl*> aims = {form_->Button1, form_->Button1, form_->Button2, form_->Button2,
                                           form_->Button5, form_->Button5, form_->Button3, form_->Button3,
                                           form_->Button4, form_->Button4, form_->BitBtn1, form_->Panel1,
                                           form_->Panel2, form_->Label2};
            if (form_->Button3->Enabled() && Chance(0.5))
                aims = {form_->Button3, form_->Button4};
            TControl* c = aims[Uniform(0, int(aims.size()) - 1)];
            QWidget* w = c->Widget();
            target = c->Name();
            return w->mapTo(form_.get(), PointIn(w->rect()));
        }
        if (pick < 58) {
            // A scroll bar, while there is one: its arrows, its page areas, its handle.
            QScrollBar* bars[] = {form_->horizontalScrollBar(), form_->verticalScrollBar()};
            const int first = Uniform(0, 1);
            QScrollBar* bar = bars[bars[first]->isVisible() ? first : 1 - first];
            if (bar->isVisible()) {
                target = bar == bars[0] ? "horizontal scroll bar" : "vertical scroll bar";
                return bar->mapTo(form_.get(), PointIn(bar->rect()));
            }
        }
        if (pick < 90) {
            target = "inside";
            return PointIn(QRect(QPoint(0, 0), size));
        }
        target = "outside";
        return {Uniform(-3000, size.width() + 3000), Chance(0.5) ? Uniform(-3000, -1) : Uniform(size.height(), size.height() + 3000)};
    }

    Event RandomKey()
    {
        Event e;
        e.kind = Kind::Key;
        const int pick = Uniform(0, 99);
        if (pick < 14) { e.key = Qt::Key_Tab; e.text = "\t"; }
        else if (pick < 22) { e.key = Qt::Key_Tab; e.mods = Qt::ShiftModifier; }
        else if (pick < 25) { e.key = Qt::Key_Backtab; e.mods = Qt::ShiftModifier; }
        else if (pick < 45) {
            static constexpr int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
            e.key = arrows[Uniform(0, 3)];
        }
        else if (pick < 71 && form_->BitBtn1->Focused() && Chance(0.75)) {
            // On "&Fechar" these would end the window; a person lingers more often than not.
            e.key = Qt::Key_Tab;
            e.text = "\t";
        }
        else if (pick < 58) { e.key = Chance(0.7) ? Qt::Key_Return : Qt::Key_Enter; e.text = "\r"; }
        else if (pick < 71) { e.key = Qt::Key_Space; e.text = " "; }
        else if (pick < 78) { e.key = Qt::Key_Escape; e.text = "\x1b"; }
        else if (pick < 79 && Chance(0.3)) {
            // The accelerator of "&Fechar": alone in either case, or with Alt.
            e.key = Qt::Key_F;
            const int how = Uniform(0, 2);
            e.text = how == 1 ? "F" : "f";
            if (how == 1) e.mods = Qt::ShiftModifier;
            if (how == 2) e.mods = Qt::AltModifier;
        }
        else {
            int letter;
            do
                letter = Uniform(0, 25);
            while (letter == 'F' - 'A');
            e.key = Qt::Key_A + letter;
            const bool upper = Chance(0.3);
            e.text = QString(QChar((upper ? 'A' : 'a') + letter));
            if (upper) e.mods |= Qt::ShiftModifier;
            if (Chance(0.4)) e.mods |= Qt::AltModifier;
        }
        return e;
    }

    QSize RandomSize()
    {
        const int pick = Uniform(0, 99);
        if (pick < 20)
            return {Uniform(0, 40), Uniform(0, 40)};
        if (pick < 30)
            return Chance(0.5) ? QSize(Uniform(0, 40), Uniform(100, 2000)) : QSize(Uniform(100, 2000), Uniform(0, 40));
        if (pick < 85)
            // Mostly smaller than the laid-out controls (674 by 498), so that the scroll bars come.
            return {Uniform(100, 1000), Uniform(80, 800)};
        // Huge, kept to some 16 million pixels so that the window's backing store stays affordable.
        int w = Uniform(2000, 40000);
        int h = Uniform(2000, 40000);
        if (Chance(0.5)) std::swap(w, h);
        h = std::max(1, std::min(h, 16'000'000 / w));
        return {w, h};
    }

    Event Next()
    {
        Event e;
        const int pick = Uniform(0, 999);
        if (pick < 400) {
            e.kind = Kind::Move;
            e.at = RandomPoint(e.target);
        } else if (pick < 620) {
            Qt::MouseButton b = Input::Buttons[Chance(0.6) ? 0 : Uniform(1, 4)];
            if (input_.Held() != Qt::NoButton && Chance(0.5)) {
                // A held button is let go sooner or later.
                do
                    b = Input::Buttons[Uniform(0, 4)];
                while (!(input_.Held() & b));
            }
            e.button = b;
            const bool held = input_.Held() & b;
            // Mostly as a mouse can: press what is up, release what is down; now and then a stray one.
            e.kind = Chance(0.9) ? (held ? Kind::Release : Kind::Press) : (Chance(0.5) ? Kind::Press : Kind::Release);
            if (Chance(0.7)) {
                e.at = input_.Pointer();
                e.target = "where the pointer is";
            } else {
                e.at = RandomPoint(e.target);
            }
        } else if (pick < 900) {
            e = RandomKey();
        } else if (pick < 950) {
            e.kind = Kind::Resize;
            e.size = RandomSize();
        } else if (pick < 966) {
            e.kind = Kind::Maximize;
        } else if (pick < 982) {
            e.kind = Kind::Restore;
        } else if (pick < 998) {
            e.kind = Kind::Minimize;
        } else if (Chance(0.25)) {
            e.kind = Kind::CloseRequest;
        } else {
            e.kind = Kind::Move;
            e.at = RandomPoint(e.target);
        }
        return e;
    }

    // ---- sending one event and checking what came of it

    void Send(const Event& e)
    {
        switch (e.kind) {
        case Kind::Move:
        case Kind::Press:
        case Kind::Release:
        case Kind::Key: input_.Send(window_, e); break;
        case Kind::Resize: window_->resize(e.size); break;
        case Kind::Maximize: window_->setWindowState(Qt::WindowMaximized); break;
        case Kind::Restore: window_->setWindowState(Qt::WindowNoState); break;
        case Kind::Minimize: window_->setWindowState(Qt::WindowMinimized); break;
        case Kind::CloseRequest: {
            // What a window manager's close box sends.
            QCloseEvent close;
            QCoreApplication::sendEvent(window_, &close);
            break;
        }
        }
        Settle();
    }

    std::optional<QString> Apply(const Event& e)
    {
        recent_.push_back(QStringLiteral("#%1 [stage %2] %3").arg(index_).arg(stage_).arg(e.Describe()));
        if (recent_.size() > 25)
            recent_.pop_front();
        if (trace_)
            std::printf("%s\n", qPrintable(recent_.back()));

        // Where a move or a button at a new place must make a fleeing button flee: the pointer comes to
        // rest on it, nothing holds the mouse, and it is enabled.
        TButton* mustFlee = nullptr;
        // (A release of a button that is not down is no input at all: Qt drops it, move and all.)
        if ((e.kind == Kind::Move || e.kind == Kind::Press) && input_.Held() == Qt::NoButton && e.at != input_.Pointer()) {
            QWidget* under = form_->childAt(e.at);
            for (TButton* b : {form_->Button3, form_->Button4})
                if (under == b && b->Enabled())
                    mustFlee = b;
        }

        observer_->Clear();
        Send(e);
        if (popups_.unexpected)
            return popups_.unexpected;
        ++totals_.events;
        ++totals_.eventsAtStage[std::max(0, stage_)];
        const std::vector<Trigger> triggers = observer_->triggers;

        // Closing: only by a close path, and every close path closes.
        bool closePath = e.kind == Kind::CloseRequest;
        for (const Trigger& t : triggers)
            if (t.click && t.button == form_->BitBtn1)
                closePath = true;
        const bool accelerator = e.kind == Kind::Key && e.key == Qt::Key_F;
        if (accelerator && !closePath)
            return QStringLiteral("the accelerator F did not press \"&Fechar\"");
        const bool closed = !form_->isVisible();
        if (closed && !closePath)
            return QStringLiteral("the window closed without a close path");
        if (closePath && !closed)
            return QStringLiteral("a close path left the window open");
        if (closed && observer_->closeEvents == 0)
            return QStringLiteral("the window went away without being asked to close");

        if (auto breach = CheckTriggers(triggers, mustFlee))
            return breach;
        if (auto breach = CheckStory(triggers))
            return breach;
        if (closed) {
            ++totals_.closes;
            CloseWindow();
            input_.Pause();
            OpenWindow();
            return CheckFresh();
        }
        if (auto breach = CheckPlaces(triggers))
            return breach;
        if (auto breach = CheckScrollRange())
            return breach;
        before_ = Take(*form_);
        stage_ = StageOf(*form_);
        return std::nullopt;
    }

    std::optional<QString> CheckTriggers(const std::vector<Trigger>& triggers, TButton* mustFlee)
    {
        int moves = 0;
        for (const Trigger& t : triggers) {
            if (t.click && !t.enabled)
                return QStringLiteral("the disabled %1 was clicked").arg(t.button->Name());
            if (!t.click)
                ++moves;
        }
        if (moves > 1)
            return QStringLiteral("one event brought %1 mouse moves to the fleeing buttons").arg(moves);
        if (mustFlee) {
            ++totals_.landings;
            bool reached = false;
            for (const Trigger& t : triggers)
                reached |= !t.click && t.button == mustFlee;
            if (!reached)
                return QStringLiteral("the pointer came to rest on the enabled %1, which got no mouse move")
                    .arg(mustFlee->Name());
        }
        return std::nullopt;
    }

    // The chain and the message line.
    std::optional<QString> CheckStory(const std::vector<Trigger>& triggers)
    {
        const int stage = StageOf(*form_);
        if (stage < 0)
            return QStringLiteral("the enabled buttons are no stage of the chain");
        if (stage < stage_)
            return QStringLiteral("the chain went back from stage %1 to %2").arg(stage_).arg(stage);
        // Which stage each button's event leads to.
        auto reaches = [this](const Trigger& t) {
            if (!t.enabled) return -1;
            if (t.click && t.button == form_->Button1) return 1;
            if (t.click && t.button == form_->Button2) return 2;
            if (t.click && t.button == form_->Button5) return 3;
            if (!t.click && t.button == form_->Button3) return 4;
            return -1;
        };
        int expected = stage_;
        for (const Trigger& t : triggers)
            if (reaches(t) == expected + 1)
                expected = reaches(t);
        if (stage != expected)
            return QStringLiteral("the chain went from stage %1 to %2; its buttons' events lead to %3")
                .arg(stage_)
                .arg(stage)
                .arg(expected);

        const QString message = form_->Label2->Caption();
        const TButton* last = nullptr;
        for (const Trigger& t : triggers)
            if (t.enabled && LineOf(*form_, t.button))
                last = t.button;
        if (last && message != QString::fromUtf8(LineOf(*form_, last)))
            return QStringLiteral("after %1's event the message line reads \"%2\"").arg(last->Name(), message);
        if (!last && message != before_.message)
            return QStringLiteral("the message line changed to \"%1\" with no button's event").arg(message);
        return std::nullopt;
    }

    static bool Jumped(QPoint from, QPoint to) { return to.y() != from.y() - 10 || to.x() != from.x() - 10; }

    static QPoint FleeFrom(QPoint p, QSize button, QSize outer)
    {
        const int top = p.y() > 4 ? p.y() - 10 : outer.height() - button.height() - 10;
        const int left = p.x() > 2 ? p.x() - 10 : outer.width() - button.width() - 10;
        return {left, top};
    }

    // Places, sizes, captions and fonts: nothing changes but what scrolling and the flee step move.
    std::optional<QString> CheckPlaces(const std::vector<Trigger>& triggers)
    {
        const Snapshot now = Take(*form_);
        if (now.scroll != before_.scroll)
            ++totals_.scrolls;
        if (now.windowCaption != before_.windowCaption)
            return QStringLiteral("the window's caption changed to \"%1\"").arg(now.windowCaption);
        for (size_t i = 0; i < now.controls.size(); ++i) {
            const ControlState& a = before_.controls[i];
            const ControlState& b = now.controls[i];
            const QString name = b.control->Name();
            const bool message = b.control == form_->Label2;
            if (b.caption != a.caption && !message)
                return QStringLiteral("%1's caption changed to \"%2\"").arg(name, b.caption);
            if (!(b.font == a.font) || b.qfont != a.qfont)
                return QStringLiteral("%1's font changed").arg(name);
            if (b.visible != a.visible)
                return QStringLiteral("%1 was %2").arg(name, b.visible ? "shown" : "hidden");
            if (b.size.height() != a.size.height() || (b.size.width() != a.size.width() && !message))
                return QStringLiteral("%1's size changed from %2x%3 to %4x%5")
                    .arg(name)
                    .arg(a.size.width())
                    .arg(a.size.height())
                    .arg(b.size.width())
                    .arg(b.size.height());

            // Where it must be now: its previous place, moved by each flee step it took and by the scrolling.
            QPoint expected = a.pos;
            QPoint scrolledFrom = before_.scroll;
            if (b.direct) {
                for (const Trigger& t : triggers) {
                    if (t.click || t.button != b.control || !t.enabled)
                        continue;
                    const QPoint reached = expected - (t.scroll - scrolledFrom);
                    if (t.pos != reached)
                        return QStringLiteral("%1 was at %2,%3 when the pointer reached it, not %4,%5")
                            .arg(name)
                            .arg(t.pos.x())
                            .arg(t.pos.y())
                            .arg(reached.x())
                            .arg(reached.y());
                    expected = FleeFrom(t.pos, a.size, t.outer);
                    scrolledFrom = t.scroll;
                    ++totals_.fleeSteps;
                    if (Jumped(t.pos, expected))
                        ++totals_.jumps;
                }
                expected -= now.scroll - scrolledFrom;
            }
            if (b.pos != expected)
                return QStringLiteral("%1 moved from %2,%3 to %4,%5; expected %6,%7 (scroll %8,%9 -> %10,%11)")
                    .arg(name)
                    .arg(a.pos.x())
                    .arg(a.pos.y())
                    .arg(b.pos.x())
                    .arg(b.pos.y())
                    .arg(expected.x())
                    .arg(expected.y())
                    .arg(before_.scroll.x())
                    .arg(before_.scroll.y())
                    .arg(now.scroll.x())
                    .arg(now.scroll.y());
        }
        // Every line fits in the message panel.
        const int right = form_->Label2->Left() + form_->Label2->Width();
        if (right > form_->Panel1->Width())
            return QStringLiteral("the message line reaches past its panel (%1 > %2)").arg(right).arg(form_->Panel1->Width());
        return std::nullopt;
    }

    // The scroll range covers the controls that reach past the client area, and no more.
    std::optional<QString> CheckScrollRange()
    {
        int right = 0;
        int bottom = 0;
        for (TControl* c : form_->Controls()) {
            if (!c->Visible())
                continue;
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
        const QScrollBar* h = form_->horizontalScrollBar();
        const QScrollBar* v = form_->verticalScrollBar();
        const QWidget* client = form_->viewport();
        const int hMax = std::max(0, right + h->value() - client->width());
        const int vMax = std::max(0, bottom + v->value() - client->height());
        if (h->minimum() != 0 || h->maximum() != hMax || v->minimum() != 0 || v->maximum() != vMax)
            return QStringLiteral("scroll ranges %1..%2, %3..%4; the controls call for 0..%5, 0..%6 (client %7x%8)")
                .arg(h->minimum())
                .arg(h->maximum())
                .arg(v->minimum())
                .arg(v->maximum())
                .arg(hMax)
                .arg(vMax)
                .arg(client->width())
                .arg(client->height());
        return std::nullopt;
    }

    Rng rng_;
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

struct Options {
    std::vector<std::uint64_t> seeds;
    long long events = 10000;
    bool trace = false;
    QString totalsFile;
    QString report;
    QStringList sumFiles;
    bool sum = false;
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: storm_test [--first N --count M | --seed N | --seeds A,B,...] [--events N] [--trace]\n"
                 "                  [--totals FILE]\n"
                 "       storm_test [--report FILE] --sum FILE... (adds up the totals files of several runs)\n"
                 "TROCELO_STORM_SEED=N replays seed N alone.\n");
    std::exit(2);
}

Options Parse(int argc, char** argv)
{
    Options o;
    std::uint64_t first = 0;
    long long count = -1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = argv[i];
        auto value = [&]() -> QString {
            if (i + 1 >= argc) Usage();
            return QString(argv[++i]);
        };
        bool ok = true;
        if (arg == "--first") first = value().toULongLong(&ok);
        else if (arg == "--count") count = value().toLongLong(&ok);
        else if (arg == "--seed") o.seeds.push_back(value().toULongLong(&ok));
        else if (arg == "--seeds") {
            for (const QString& s : value().split(',', Qt::SkipEmptyParts))
                if (ok) o.seeds.push_back(s.toULongLong(&ok));
        }
        else if (arg == "--events") o.events = value().toLongLong(&ok);
        else if (arg == "--trace") o.trace = true;
        else if (arg == "--totals") o.totalsFile = value();
        else if (arg == "--report") o.report = value();
        else if (arg == "--sum") {
            o.sum = true;
            while (i + 1 < argc) o.sumFiles << argv[++i];
        }
        else Usage();
        if (!ok) Usage();
    }
    if (count >= 0)
        for (long long k = 0; k < count; ++k)
            o.seeds.push_back(first + std::uint64_t(k));
    if (const QByteArray replay = qgetenv("TROCELO_STORM_SEED"); !replay.isEmpty()) {
        bool ok = false;
        o.seeds = {replay.toULongLong(&ok)};
        if (!ok) Usage();
    }
    if (o.seeds.empty() && !o.sum)
        o.seeds = {0};
    return o;
}

// The totals files hold one line: seeds events closes fleeSteps jumps.
int Sum(const QStringList& files, const QString& report)
{
    long long seeds = 0;
    Totals all;
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "storm: no totals in %s (did that run fail?)\n", qPrintable(name));
            return 1;
        }
        const QStringList v = QString::fromUtf8(f.readAll()).split(' ', Qt::SkipEmptyParts);
        if (v.size() != 5) {
            std::fprintf(stderr, "storm: %s is not a totals file\n", qPrintable(name));
            return 1;
        }
        seeds += v[0].toLongLong();
        Totals t;
        t.events = v[1].toLongLong();
        t.closes = v[2].toLongLong();
        t.fleeSteps = v[3].toLongLong();
        t.jumps = v[4].toLongLong();
        all.Add(t);
    }
    const QString line = QStringLiteral("storm totals over %1 seeds: events %2, closes %3, flee steps %4, jumps %5\n")
                             .arg(seeds)
                             .arg(all.events)
                             .arg(all.closes)
                             .arg(all.fleeSteps)
                             .arg(all.jumps);
    std::printf("%s", qPrintable(line));
    if (!report.isEmpty()) {
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        out.write(line.toUtf8());
    }
    return 0;
}

// The offscreen platform says what it cannot do (raise a window, grab the keyboard) each time it is
// asked; that tells nothing about the program.
QtMessageHandler previousHandler = nullptr;

void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    if (options.sum)
        return Sum(options.sumFiles, options.report);
    if (!options.totalsFile.isEmpty())
        QFile::remove(options.totalsFile);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(DropPlatformNotices);
    TApplication application(argv[0]);

    Totals all;
    for (std::uint64_t seed : options.seeds) {
        Storm storm(seed, options.events, options.trace);
        const std::optional<QString> breach = storm.Run();
        all.Add(storm.Counted());
        if (options.seeds.size() > 1 && !breach)
            std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), storm.Counted().Line().c_str());
        if (breach) {
            std::fprintf(stderr, "storm: seed %llu broke at event %lld: %s\n", static_cast<unsigned long long>(seed),
                         storm.Index(), qPrintable(*breach));
            std::fprintf(stderr, "the events that led there:\n");
            for (const QString& line : storm.Recent())
                std::fprintf(stderr, "  %s\n", qPrintable(line));
            std::fprintf(stderr, "replay: TROCELO_STORM_SEED=%llu %s --events %lld --trace\n",
                         static_cast<unsigned long long>(seed), argv[0], options.events);
            return 1;
        }
    }
    std::printf("storm: %zu seeds x %lld events: %s\n", options.seeds.size(), options.events, all.Line().c_str());
    if (!options.totalsFile.isEmpty()) {
        QFile f(options.totalsFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(options.seeds.size())
                    .arg(all.events)
                    .arg(all.closes)
                    .arg(all.fleeSteps)
                    .arg(all.jumps)
                    .toUtf8());
    }
    return 0;
}
