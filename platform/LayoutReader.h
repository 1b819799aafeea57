// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "ClassInfo.h"
#include "Form.h"

#include <QByteArray>
#include <QString>

namespace LayoutReader {
// Reads the layout stored for the form's class into the form: creates and binds every control,
// then fits the layout to this screen.
void ReadResource(TForm& form, const TClassInfo& info);
void Read(TForm& form, const TClassInfo& info, const QByteArray& json, const QString& layoutName,
          int screenPixelsPerInch);
// The density of Qt's logical pixel, which Qt's own scaling keeps at that of a screen of this
// density at a scale of 1.
inline constexpr int QtLogicalPixelsPerInch = 96;
// The density the layouts are read at on this screen.
int ScreenPixelsPerInch();
}

// A window of class T, made and read from its stored layout; none if its layout cannot be read.
template <class T>
T* TForm::Create(TComponent* owner)
{
    auto* form = new T(owner);
    try {
        LayoutReader::ReadResource(*form, T::ClassInfo());
    } catch (...) {
        delete form;
        throw;
    }
    form->LayoutRead();
    return form;
}
