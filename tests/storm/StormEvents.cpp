// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "StormEvents.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace storm {

void Settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    QCoreApplication::sendPostedEvents();
}

QPoint EventGenerator::PointIn(const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return r.topLeft();
    return {Uniform(r.left(), r.right()), Uniform(r.top(), r.bottom())};
}

QPoint EventGenerator::RandomPoint(TFormTrocelo& form, QString& target)
{
    const QSize size = form.size();
    const int pick = Uniform(0, 99);
    if (pick < 40) {
        // Over one of the window's controls, the fleeing ones most of all.
        // Once they can flee, the fleeing buttons draw the pointer most.
        std::vector<TControl*> aims = {form.Button1, form.Button1, form.Button2, form.Button2,
                                       form.Button5, form.Button5, form.Button3, form.Button3,
                                       form.Button4, form.Button4, form.BitBtn1, form.Panel1,
                                       form.Panel2, form.Label2};
        if (form.Button3->Enabled() && Chance(0.5))
            aims = {form.Button3, form.Button4};
        TControl* c = aims[Uniform(0, int(aims.size()) - 1)];
        QWidget* w = c->Widget();
        target = c->Name();
        return w->mapTo(&form, PointIn(w->rect()));
    }
    if (pick < 58) {
        // A scroll bar, while there is one: its arrows, its page areas, its handle.
        QScrollBar* bars[] = {form.horizontalScrollBar(), form.verticalScrollBar()};
        const int first = Uniform(0, 1);
        QScrollBar* bar = bars[bars[first]->isVisible() ? first : 1 - first];
        if (bar->isVisible()) {
            target = bar == bars[0] ? "horizontal scroll bar" : "vertical scroll bar";
            return bar->mapTo(&form, PointIn(bar->rect()));
        }
    }
    if (pick < 90) {
        target = "inside";
        return PointIn(QRect(QPoint(0, 0), size));
    }
    target = "outside";
    return {Uniform(-3000, size.width() + 3000), Chance(0.5) ? Uniform(-3000, -1) : Uniform(size.height(), size.height() + 3000)};
}

Event EventGenerator::RandomKey(TFormTrocelo& form)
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
    else if (pick < 71 && form.BitBtn1->Focused() && Chance(0.75)) {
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

QSize EventGenerator::RandomSize()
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

Event EventGenerator::Next(TFormTrocelo& form, const Input& input)
{
    Event e;
    const int pick = Uniform(0, 999);
    if (pick < 400) {
        e.kind = Kind::Move;
        e.at = RandomPoint(form, e.target);
    } else if (pick < 620) {
        Qt::MouseButton b = Input::Buttons[Chance(0.6) ? 0 : Uniform(1, 4)];
        if (input.Held() != Qt::NoButton && Chance(0.5)) {
            // A held button is let go sooner or later.
            do
                b = Input::Buttons[Uniform(0, 4)];
            while (!(input.Held() & b));
        }
        e.button = b;
        const bool held = input.Held() & b;
        // Mostly as a mouse can: press what is up, release what is down; now and then a stray one.
        e.kind = Chance(0.9) ? (held ? Kind::Release : Kind::Press) : (Chance(0.5) ? Kind::Press : Kind::Release);
        if (Chance(0.7)) {
            e.at = input.Pointer();
            e.target = "where the pointer is";
        } else {
            e.at = RandomPoint(form, e.target);
        }
    } else if (pick < 900) {
        e = RandomKey(form);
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
        e.at = RandomPoint(form, e.target);
    }
    return e;
}

} // namespace storm
