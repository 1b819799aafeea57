// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Accessibility.h"

#include "Bevel.h"
#include "Form.h"
#include "Image.h"
#include "Panel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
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
