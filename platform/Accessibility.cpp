// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Accessibility.h"

#include "Bevel.h"
#include "Button.h"
#include "Form.h"
#include "Image.h"
#include "Panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>

namespace {

// The caption as it is drawn: "&&" is one "&", a single "&" marks the letter after it.
QString WithoutAmpersands(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

// A push button as a screen reader needs it. Qt's own description gives the accelerator to the
// set-focus action only, since the keyboard rules, not Qt's mnemonic, press our buttons; a
// screen reader reads the accelerator from the first action, which is the press.
class ButtonDescription : public QAccessibleWidget {
public:
    explicit ButtonDescription(TButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return WithoutAmpersands(Button()->Caption());
        case QAccessible::Accelerator:
            return Accelerator();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = Button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (Button()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Pressed once the request has been answered: a press may close the window, and with it
        // this description.
        if (action == pressAction())
            QMetaObject::invokeMethod(Button(), [button = QPointer<TButton>(Button())] {
                if (button)
                    button->Press();
            }, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }

    // In AT-SPI's form "mnemonic;shortcut;accelerator": the letter pressed with Alt, and as the
    // accelerator the same keys, which a screen reader speaks with the button.
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action != pressAction())
            return QAccessibleWidget::keyBindingsForAction(action);
        const QString keys = Accelerator();
        return keys.isEmpty() ? QStringList() : QStringList{keys + QStringLiteral(";;") + keys};
    }

private:
    TButton* Button() const { return static_cast<TButton*>(widget()); }
    QString Accelerator() const
    {
        const QChar letter = Button()->Accelerator();
        return letter.isNull() ? QString() : QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())))
                                                     .toString(QKeySequence::PortableText);
    }
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Before Qt 6.8 there is no announcement to send, so a message line says its texts through a
// notification that is never drawn, whose name is the line's text, shown anew for each text. The
// line itself stays a label that reads its text: a notification is spoken when it shows, and the
// line shows with its window, empty. (A screen reader that keeps the names it has read, as Orca 48
// does, says the first text for every later one; Qt 6.8 comes with such readers.)
class Announcer : public QWidget {
public:
    explicit Announcer(QLabel* line) : QWidget(line) { hide(); }
    QLabel* Line() const { return static_cast<QLabel*>(parentWidget()); }
};

class AnnouncerDescription : public QAccessibleWidget {
public:
    explicit AnnouncerDescription(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Announcer*>(widget())->Line()->text();
        return QAccessibleWidget::text(t);
    }
};
#endif

// Qt asks for the most derived class first. Our controls carry no meta-object of their own, so
// the class name is Qt's and the control is recognised by its C++ type.
QAccessibleInterface* Describe(const QString&, QObject* object)
{
    if (auto* form = dynamic_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (auto* panel = dynamic_cast<TPanel*>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    if (auto* image = dynamic_cast<TImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto* bevel = dynamic_cast<TBevel*>(object))
        return new QAccessibleWidget(bevel, QAccessible::Separator);
    if (auto* button = dynamic_cast<TButton*>(object))
        return new ButtonDescription(button);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (auto* announcer = dynamic_cast<Announcer*>(object))
        return new AnnouncerDescription(announcer);
#endif
    return nullptr;
}
}

void Accessibility::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(Describe);
}

QWidget* Accessibility::AddAnnouncer(QLabel* line)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The line announces its texts itself.
    return line;
#else
    return new Announcer(line);
#endif
}

void Accessibility::Announce(QWidget* announcer)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // An announcement carries its text: a screen reader speaks it as it comes, with no role word
    // and nothing read back from the line.
    QAccessibleAnnouncementEvent announcement(announcer, static_cast<QLabel*>(announcer)->text());
    QAccessible::updateAccessibility(&announcement);
#else
    // Shown anew for each text, to assistive technology alone.
    QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}
