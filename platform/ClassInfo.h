// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "Events.h"

#include <QString>
#include <functional>
#include <vector>

// Maps the names in a stored layout to members of a form class. Field and Method wrap each typed
// member pointer in a lambda that takes a plain TForm&, so entries for different forms share one
// non-template type. Lookup by name gives an entry, which is then called with a form instance to
// store a control or to obtain a handler bound to that form.
class TForm;

// What a form class publishes to its stored layout: its control fields and its event handlers,
// by name, in declaration order. The layout reader binds by these names and nothing else.
class TClassInfo {
public:
    struct FieldEntry {
        QString name;
        // Stores the control into the field; false when the control is of another class.
        std::function<bool(TForm&, TComponent*)> bind;
    };
    // Method fills just one of the two functions, chosen by the handler's signature; test before
    // calling, since an empty std::function throws.
    struct MethodEntry {
        QString name;
        std::function<TNotifyEvent(TForm&)> notify;
        std::function<TMouseMoveEvent(TForm&)> mouseMove;
    };

    explicit TClassInfo(QString className) : className_(std::move(className)) {}

    template <class Form, class Control>
    TClassInfo& Field(const QString& name, Control* Form::*field)
    {
        fields_.push_back({name, [field](TForm& form, TComponent* component) {
                               // A null component fails this cast as well, and on failure the
                               // field keeps its former value.
                               auto* control = dynamic_cast<Control*>(component);
                               if (!control)
                                   return false;
                               // This cast is unchecked: the form passed in must really be a Form.
                               static_cast<Form&>(form).*field = control;
                               return true;
                           }});
        return *this;
    }

    template <class Form>
    TClassInfo& Method(const QString& name, void (Form::*method)(TObject*))
    {
        methods_.push_back({name,
                            [method](TForm& form) -> TNotifyEvent {
                                auto* self = &static_cast<Form&>(form);
                                // The handler holds a raw pointer to the form, so it must not be
                                // called once the form is gone.
                                return [self, method](TObject* sender) { (self->*method)(sender); };
                            },
                            nullptr});
        return *this;
    }

    template <class Form>
    TClassInfo& Method(const QString& name, void (Form::*method)(TObject*, TShiftState, int, int))
    {
        methods_.push_back({name, nullptr, [method](TForm& form) -> TMouseMoveEvent {
                                auto* self = &static_cast<Form&>(form);
                                return [self, method](TObject* sender, TShiftState shift, int x, int y) {
                                    (self->*method)(sender, shift, x, y);
                                };
                            }});
        return *this;
    }

    const QString& ClassName() const { return className_; }
    const std::vector<FieldEntry>& Fields() const { return fields_; }
    const std::vector<MethodEntry>& Methods() const { return methods_; }

    // The match is exact and case-sensitive, and the first of duplicate names wins. The pointer
    // refers into the vector, so a later Field call may invalidate it.
    const FieldEntry* FindField(const QString& name) const
    {
        for (const auto& f : fields_)
            if (f.name == name)
                return &f;
        return nullptr;
    }
    const MethodEntry* FindMethod(const QString& name) const
    {
        for (const auto& m : methods_)
            if (m.name == name)
                return &m;
        return nullptr;
    }

private:
    QString className_;
    std::vector<FieldEntry> fields_;
    std::vector<MethodEntry> methods_;
};
