// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "UnitSplash.h"

// Ties the splash window's fields to the control names of its stored layout, through one table
// that is built on the first call and handed out by reference afterwards.
TSplashForm* SplashForm = nullptr;

const TClassInfo& TSplashForm::ClassInfo()
{
    using F = TSplashForm;
    static const TClassInfo info = std::move(TClassInfo("TSplashForm")
        .Field("Panel", &F::Panel)
        .Field("Image1", &F::Image1)
        .Field("Label4", &F::Label4)
        .Field("Bevel1", &F::Bevel1)
        .Field("Label5", &F::Label5)
        .Field("Label6", &F::Label6)
        .Field("Label7", &F::Label7)
        .Field("Label1", &F::Label1));
    return info;
}
