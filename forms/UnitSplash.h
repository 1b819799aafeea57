// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/Bevel.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"

// The splash window: a borderless panel in the middle of the screen with the sunset on its left
// and the title, version, date, author and a teasing line on its right. Its appearance is the
// stored layout; it has no code of its own.
class TSplashForm : public TForm {
public:
    using TForm::TForm;

    TPanel* Panel = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label4 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label1 = nullptr;

    // The fields the layout binds by name.
    static const TClassInfo& ClassInfo();
};

extern TSplashForm* SplashForm;
