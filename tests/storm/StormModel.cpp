// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StormModel.h"

#include "forms/StoryRules.h"
#include "ActiveWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace storm {

// Controls' positions shift against this value: when it grows by 20, a control placed directly on
// the form has its Left or Top drop by 20. CheckPlaces and CheckScrollRange both build on that.
QPoint ScrollOf(TForm& form) { return {form.horizontalScrollBar()->value(), form.verticalScrollBar()->value()}; }

// Records what the checks compare before and after an event. Controls are stored in the order
// ForEachControl visits them, and CheckFresh and CheckPlaces pair two snapshots by index, so that
// order has to be the same each time.
Snapshot Take(TFormTrocelo& form)
{
    Snapshot s;
    form.ForEachControl([&s, &form](TControl* c) {
        ControlState st;
        st.control = c;
        // Only controls sitting directly on the form shift with its scrolling. One inside a panel
        // has its place counted from that panel, so CheckPlaces expects it to stay put.
        st.direct = c->Parent() == &form;
        st.pos = {c->Left(), c->Top()};
        st.size = {c->Width(), c->Height()};
        st.enabled = c->Enabled();
        st.visible = c->Visible();
        st.caption = c->Caption();
        st.font = c->Font();
        st.qfont = c->Widget()->font();
        s.controls.push_back(st);
    });
    s.scroll = ScrollOf(form);
    s.message = form.Label2->Caption();
    s.windowCaption = form.Caption();
    s.visible = form.isVisible();
    return s;
}

// The chain's stage from the enabled flags, or -1 when they are no stage of the chain.
int StageOf(const TFormTrocelo& f)
{
    // The order is that of the chain, not of the buttons' numbers: Button5 comes between Button2
    // and Button3.
    const bool flags[] = {f.Button1->Enabled(), f.Button2->Enabled(), f.Button5->Enabled(), f.Button3->Enabled(),
                          f.Button4->Enabled()};
    int enabled = 0;
    while (enabled < 5 && flags[enabled])
        ++enabled;
    // An enabled button after the first disabled one is a gap. Flags 1,1,0,0,0 give stage 1, while
    // 1,0,1,0,0 give -1; with none enabled the result is -1 as well.
    for (int i = enabled; i < 5; ++i)
        if (flags[i])
            return -1;
    return enabled - 1;
}

// The null result for other buttons, BitBtn1 among them, is relied on by CheckStory, which uses it
// to pass over triggers that have no line.
const char* LineOf(const TFormTrocelo& f, const TButton* b)
{
    if (b == f.Button1) return StoryRules::JoaoLine;
    if (b == f.Button2) return StoryRules::JoseLine;
    if (b == f.Button5) return StoryRules::DinizLine;
    if (b == f.Button3) return StoryRules::NicolauLine;
    if (b == f.Button4) return StoryRules::JacintoLine;
    return nullptr;
}

// Menu choices are drawn from the generator's own stream, so the seed fixes them too. The lambda
// holds this, so a Storm must stay at one address for as long as popups_ may call it.
Storm::Storm(std::uint64_t seed, long long events, bool trace)
    : generator_(seed), events_(events), trace_(trace),
      popups_([this](int lo, int hi) { return generator_.Uniform(lo, hi); })
{
}

// Plays one seed from opening the window to closing it, and returns the first breach or nothing.
// Apply replaces a window that closes, so form_ and window_ are valid again for each Next.
std::optional<QString> Storm::Run()
{
    OpenWindow();
    if (auto breach = CheckFresh())
        return breach;
    for (long long n = 0; n < events_; ++n) {
        // Set before Apply, so that after a breach Index() names the event that caused it, counted
        // from 0.
        index_ = n;
        const Event e = generator_.Next(*form_, input_);
        if (auto breach = Apply(e))
            return breach;
    }
    // These releases go straight to input_, not through Apply, so they are neither checked nor
    // counted.
    input_.ReleaseAll(window_);
    Settle();
    CloseWindow();
    return std::nullopt;
}

// The menus are counted by popups_ and merged into a copy here, so this can be called after a
// breach as well as after a full run.
Totals Storm::Counted() const
{
    Totals t = totals_;
    t.menus = popups_.menus;
    return t;
}

// Opens a window and takes the baseline for the first event. The observer is attached only after
// Settle, so what opening the window sets off is not recorded as triggers. Failing to be exposed
// or active is only reported; the storm goes on.
void Storm::OpenWindow()
{
    form_.reset(TForm::Create<TFormTrocelo>(Application));
    form_->Show();
    if (!QTest::qWaitForWindowExposed(form_.get()))
        std::fprintf(stderr, "storm: the story window was never exposed\n");
    if (!MakeActive(form_.get()))
        std::fprintf(stderr, "storm: the story window never became active\n");
    Settle();
    // The native window handle exists only once the form has been shown, so it is fetched here and
    // again for each new window.
    window_ = form_->windowHandle();
    observer_ = std::make_unique<Observer>(*form_);
    before_ = Take(*form_);
    stage_ = StageOf(*form_);
    // Keeps a press in the last window and one in this window from making a double click.
    input_.Pause();
}

// The observer was built on the form, so it goes first. window_ belongs to the form and dangles
// once that is gone, hence the null; Settle then runs what the destruction left queued.
void Storm::CloseWindow()
{
    observer_.reset();
    form_.reset();
    window_ = nullptr;
    Settle();
}

// Relies on OpenWindow having just filled before_. The window must be visible, at stage 0, without
// a message and unscrolled, and must match the first window opened in this process.
std::optional<QString> Storm::CheckFresh()
{
    if (!form_->isVisible())
        return QStringLiteral("a fresh window is not shown");
    if (StageOf(*form_) != 0)
        return QStringLiteral("a fresh window opens at stage %1").arg(StageOf(*form_));
    if (!form_->Label2->Caption().isEmpty())
        return QStringLiteral("a fresh window opens with the message \"%1\"").arg(form_->Label2->Caption());
    if (before_.scroll != QPoint())
        return QStringLiteral("a fresh window opens scrolled");
    // Static, so it outlives a single Storm: windows of later seeds, and those reopened after a
    // close, are compared with the very first one.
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

// Pointer and key events go through input_, which tracks held buttons and time; the rest act on
// the window directly.
void Storm::Send(const Event& e)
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
    // Re-layouts and scroll bar changes are partly queued, so the checks would see a half-finished
    // window without this.
    Settle();
}

// Sends one event and checks the result against before_ and stage_, which still describe the
// window before it. They are renewed only at the end, once every check has passed.
std::optional<QString> Storm::Apply(const Event& e)
{
    // Recorded before sending, so the breaking event is the last in the list. The stage shown is
    // the one before the event.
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
        // Worked out before Send, which updates the pointer and lets the button flee. childAt
        // gives the topmost child, so a button covered by another control is not expected to
        // react.
        QWidget* under = form_->childAt(e.at);
        for (TButton* b : {form_->Button3, form_->Button4})
            if (under == b && b->Enabled())
                mustFlee = b;
    }

    // Without this, triggers and close events of earlier events would be blamed on this one.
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
    // The generator leaves F out of its random letters and sends it only as the accelerator, so
    // any F here has to click BitBtn1.
    const bool accelerator = e.kind == Kind::Key && e.key == Qt::Key_F;
    if (accelerator && !closePath)
        return QStringLiteral("the accelerator F did not press \"&Fechar\"");
    // A minimized window still counts as visible in Qt, so minimizing is not taken for closing.
    const bool closed = !form_->isVisible();
    if (closed && !closePath)
        return QStringLiteral("the window closed without a close path");
    if (closePath && !closed)
        return QStringLiteral("a close path left the window open");
    if (closed && observer_->closeEvents == 0)
        return QStringLiteral("the window went away without being asked to close");

    // These two checks also run when the window has closed: it is hidden by then, but form_ still
    // holds it. The place and scroll checks are skipped in that case.
    if (auto breach = CheckTriggers(triggers, mustFlee))
        return breach;
    if (auto breach = CheckStory(triggers))
        return breach;
    // The same random stream, mouse and event count carry on in the new window, whose chain starts
    // again from stage 0.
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

// Checks which buttons the event reached, before CheckStory looks at what they did. mustFlee is
// null when no button had to react.
std::optional<QString> Storm::CheckTriggers(const std::vector<Trigger>& triggers, TButton* mustFlee)
{
    int moves = 0;
    for (const Trigger& t : triggers) {
        if (t.click && !t.enabled)
            return QStringLiteral("the disabled %1 was clicked").arg(t.button->Name());
        if (!t.click)
            ++moves;
    }
    // A button that flees must not set off another flee step within the same event, so more than
    // one move is a breach.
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

// Replays the triggers on the old stage and compares the result with the enabled flags and the
// message line now in the window.
std::optional<QString> Storm::CheckStory(const std::vector<Trigger>& triggers)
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
    // Each trigger can raise the stage by one at most, and only from the stage just below. At
    // stage 2 a click on Button5 leads to 3, while another click on Button1 changes nothing.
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
    // Clicks and moves count alike, and the last enabled button with a line decides the message.
    // With none, the old message has to stay.
    for (const Trigger& t : triggers)
        if (t.enabled && LineOf(*form_, t.button))
            last = t.button;
    if (last && message != QString::fromUtf8(LineOf(*form_, last)))
        return QStringLiteral("after %1's event the message line reads \"%2\"").arg(last->Name(), message);
    if (!last && message != before_.message)
        return QStringLiteral("the message line changed to \"%1\" with no button's event").arg(message);
    return std::nullopt;
}

// The model's own version of a flee step, worked out for each axis alone: 10 back, or to the far
// side when near the edge. With a 75x25 button in a 700x500 window, (50,30) gives (40,20) and
// (2,4) gives (615,465). From y = 5 it goes to -5, and the next step jumps to the bottom.
QPoint Storm::FleeFrom(QPoint p, QSize button, QSize outer)
{
    const int top = p.y() > 4 ? p.y() - 10 : outer.height() - button.height() - 10;
    const int left = p.x() > 2 ? p.x() - 10 : outer.width() - button.width() - 10;
    return {left, top};
}

// Compares each control with its state in before_. Only the message label may change its caption
// and width; places may change only by flee steps and scrolling.
std::optional<QString> Storm::CheckPlaces(const std::vector<Trigger>& triggers)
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
        // The scroll value that expected is based on. A flee step can alter the scroll range and
        // so the value, which is why scrolling is applied in pieces, before and after each step.
        QPoint scrolledFrom = before_.scroll;
        if (b.direct) {
            for (const Trigger& t : triggers) {
                if (t.click || t.button != b.control || !t.enabled)
                    continue;
                // Example: from (100,100) with the scroll unchanged, the step leads to (90,90). If
                // the vertical value then falls from 20 to 5, the control ends at (90,105).
                const QPoint reached = expected - (t.scroll - scrolledFrom);
                if (t.pos != reached)
                    return QStringLiteral("%1 was at %2,%3 when the pointer reached it, not %4,%5")
                        .arg(name)
                        .arg(t.pos.x())
                        .arg(t.pos.y())
                        .arg(reached.x())
                        .arg(reached.y());
                // Starts from the place and outer size recorded at the trigger, since both may
                // differ by the time the event is over.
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

// Works out both scroll ranges again from the controls' far edges and compares them with the bars.
// Hidden controls add nothing, and a control past the left or top edge does not lower the minimum,
// which stays 0.
std::optional<QString> Storm::CheckScrollRange()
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
    // Left already has the scrolling taken off, so the value is added back. A right edge at 654
    // with the bar at 20 and a client 600 wide calls for a maximum of 74.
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

} // namespace storm
