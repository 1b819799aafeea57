// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Keyboard.h"

#include "Button.h"
#if TROCELO_X11
#include "KeyboardLayouts.h"
#endif

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The window a widget stands on, where it is one of ours: a control with no parent of its own.
TWinControl* WindowOf(QWidget* widget)
{
    auto* window = widget ? dynamic_cast<TWinControl*>(widget->window()) : nullptr;
    return window && !window->Parent() ? window : nullptr;
}

TControl* FocusedControl(const TWinControl& window)
{
    for (TControl* c : KeyboardRules::TabOrderList(window))
        if (c->Focused())
            return c;
    return nullptr;
}

TButton* ButtonByAccelerator(const TWinControl& window, QChar letter)
{
    return dynamic_cast<TButton*>(window.FindControl([letter](TControl* c) {
        auto* button = dynamic_cast<TButton*>(c);
        return button && button->CanFocus() && button->Accelerator() == letter;
    }));
}

class Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        return KeyboardRules::HandleKeyPress(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
    }
};

} // namespace

void KeyboardRules::Install()
{
    static Filter* filter = nullptr;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

std::vector<TControl*> KeyboardRules::TabOrderList(const TWinControl& window)
{
    std::vector<TControl*> list;
    window.ForEachControl([&list](TControl* c) {
        if (c->Windowed())
            list.push_back(c);
    }, TWinControl::TWalkOrder::Tab);
    return list;
}

void KeyboardRules::SelectNext(const TWinControl& window, bool forward, bool checkTabStop)
{
    const auto list = TabOrderList(window);
    if (list.empty())
        return;
    const int count = static_cast<int>(list.size());
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (list[i]->Focused())
            current = i;
    if (current < 0)
        current = forward ? count - 1 : 0;
    for (int step = 1; step <= count; ++step) {
        const int i = ((current + (forward ? step : -step)) % count + count) % count;
        TControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->TabStop())) {
            c->Widget()->setFocus(checkTabStop ? (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason)
                                               : Qt::OtherFocusReason);
            return;
        }
    }
}

bool KeyboardRules::HandleKeyPress(QWidget* target, const QKeyEvent& event)
{
    TWinControl* window = WindowOf(target);
    if (!window)
        return false;
    const auto mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    TControl* focused = FocusedControl(*window);

    switch (event.key()) {
    case Qt::Key_Tab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        SelectNext(*window, !(mods & Qt::ShiftModifier), true);
        return true;
    case Qt::Key_Backtab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        SelectNext(*window, false, true);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Ctrl and Shift change nothing: the arrow moves the focus as it does alone. With Alt or
        // the logo key it does nothing, and the window does not scroll either.
        if (!(mods & (Qt::AltModifier | Qt::MetaModifier)))
            SelectNext(*window, event.key() == Qt::Key_Right || event.key() == Qt::Key_Down, false);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Not keys of our windows: they neither scroll the window nor move the focus.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = dynamic_cast<TButton*>(focused); button && mods == Qt::NoModifier)
            button->Press();
        return true;
    case Qt::Key_Space:
        // A focused button presses itself on release; nothing else takes the space bar.
        return !dynamic_cast<TButton*>(focused);
    default:
        break;
    }

    // Accelerators: a letter alone (either case) or with Alt; never with Ctrl or the logo key.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    QChar letter;
    // A letter's key is its upper-case character (Qt::Key_A is 'A', Qt::Key_Cyrillic_A 'А').
    const int key = event.key();
    if (text.size() == 1 && text[0].isLetterOrNumber())
        letter = text[0].toUpper();
    else if (key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isLetterOrNumber())
        letter = QChar(char16_t(key)).toUpper();
    TButton* button = letter.isNull() ? nullptr : ButtonByAccelerator(*window, letter);
#if TROCELO_X11
    // A letter of another script (a Cyrillic, Greek, Arabic or Hebrew layout): the key's Latin
    // meaning, as Qt's own shortcuts take it. A Latin layout's letter stays what it typed.
    if (!button && letter.isLetter() && letter.script() != QChar::Script_Latin) {
        const QChar latin = KeyboardLayouts::LatinLetter(event.nativeScanCode());
        if (!latin.isNull())
            button = ButtonByAccelerator(*window, latin);
    }
#endif
    if (!button)
        return false;
    button->Press();
    return true;
}
