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
#include <QLoggingCategory>
#include <QPointer>

namespace {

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
            return Button()->ShownCaption();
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

// One text of a message line, as assistive technology alone meets it: a notification that is
// never drawn, whose name is that text. Each new text gets a notice of its own, which keeps its
// text. A screen reader comes to an event when it can, which may be after the next text, and
// reads the name then: a notice that took each new text would have it say the newest text for an
// older one, and then drop the newest as a repeat (Orca 43). A notification, too, is what a reader
// never drops; Orca 48 drops any other object's announcement that follows one of the same program
// within a tenth of a second, as a pointer that sweeps from one button on to the next makes.
class Notice : public QWidget {
public:
    Notice(QLabel* line, const QString& text) : QWidget(line), text_(text) { hide(); }
    const QString& Text() const { return text_; }

private:
    QString text_;
};

class NoticeDescription : public QAccessibleWidget {
public:
    explicit NoticeDescription(Notice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Notice*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

// The notices a line keeps for a reader that is behind: the newest, and those before it.
constexpr qsizetype KeptNotices = 4;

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
    if (auto* notice = dynamic_cast<Notice*>(object))
        return new NoticeDescription(notice);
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
    // Qt 6.8's AT-SPI bridge warns for each question a screen reader asks about an object that is
    // gone: Orca 48 asks some hundreds about the splash once it has been freed, all answered as
    // "no such object". Talk between Qt and the reader, not for the user's terminal; QT_LOGGING_RULES
    // still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
}

void Accessibility::Announce(QLabel* line)
{
    // No one listens, so there is no one to tell.
    if (!QAccessible::isActive())
        return;
    auto* notice = new Notice(line, line->text());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // An announcement carries its text: a screen reader speaks it as it comes, with no role word.
    QAccessibleAnnouncementEvent event(notice, notice->Text());
#else
    // Before Qt 6.8 there are no announcements: the notice shows, to assistive technology alone,
    // and a reader speaks a notification as it shows.
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
#endif
    QAccessible::updateAccessibility(&event);

    QList<Notice*> notices;
    for (QObject* child : line->children())
        if (auto* older = dynamic_cast<Notice*>(child))
            notices << older;
    for (qsizetype i = 0; i + KeptNotices < notices.size(); ++i)
        delete notices[i];
}
