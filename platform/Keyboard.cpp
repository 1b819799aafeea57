#include "Keyboard.h"

#include "Button.h"
#include "Form.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

TForm* FormOf(QWidget* widget) { return widget ? dynamic_cast<TForm*>(widget->window()) : nullptr; }

TControl* FocusedControl(TForm& form)
{
    for (TControl* c : form.TabOrderList())
        if (c->Focused())
            return c;
    return nullptr;
}

TButton* ButtonByAccelerator(const TWinControl& parent, QChar letter)
{
    for (TControl* c : parent.Controls()) {
        if (auto* button = dynamic_cast<TButton*>(c); button && button->CanFocus() && button->Accelerator() == letter)
            return button;
        if (auto* holder = dynamic_cast<TWinControl*>(c))
            if (TButton* found = ButtonByAccelerator(*holder, letter))
                return found;
    }
    return nullptr;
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

bool KeyboardRules::HandleKeyPress(QWidget* target, const QKeyEvent& event)
{
    TForm* form = FormOf(target);
    if (!form)
        return false;
    const auto mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    TControl* focused = FocusedControl(*form);

    switch (event.key()) {
    case Qt::Key_Tab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        form->SelectNext(!(mods & Qt::ShiftModifier), true);
        return true;
    case Qt::Key_Backtab:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        form->SelectNext(false, true);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Ctrl and Shift change nothing: the arrow moves the focus as it does alone. With Alt or
        // the logo key it does nothing, and the window does not scroll either.
        if (!(mods & (Qt::AltModifier | Qt::MetaModifier)))
            form->SelectNext(event.key() == Qt::Key_Right || event.key() == Qt::Key_Down, false);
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
    if (text.size() == 1 && text[0].isLetterOrNumber())
        letter = text[0].toUpper();
    else if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        letter = QChar(event.key());
    if (letter.isNull())
        return false;
    if (TButton* button = ButtonByAccelerator(*form, letter)) {
        button->Press();
        return true;
    }
    return false;
}
