// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "UnitTrocelo.h"

#include "StoryRules.h"

// Passes the story window's events on to StoryRules and lists the fields and handlers its layout
// can name. The clicks enable the buttons in a chain: Button1 enables Button2, Button2 enables
// Button5, and Button5 enables Button3. Moving the pointer over Button3 then enables Button4, and
// both of these jump away from the pointer.
TFormTrocelo* FormTrocelo = nullptr;

void TFormTrocelo::Button1Click(TObject*) { StoryRules::Button1Click(*this); }

void TFormTrocelo::Button2Click(TObject*) { StoryRules::Button2Click(*this); }

// At Top 5 the button still moves up, to -5; at 4 or less it goes to the window's foot.
void TFormTrocelo::Button3MouseMove(TObject*, TShiftState, int, int) { StoryRules::Button3MouseMove(*this); }

void TFormTrocelo::Button4MouseMove(TObject*, TShiftState, int, int) { StoryRules::Button4MouseMove(*this); }

void TFormTrocelo::Button5Click(TObject*) { StoryRules::Button5Click(*this); }

const TClassInfo& TFormTrocelo::ClassInfo()
{
    using F = TFormTrocelo;
    // The strings must match the names in the layout, so a member renamed here needs both changed
    // together.
    static const TClassInfo info = std::move(TClassInfo("TFormTrocelo")
        .Field("Panel2", &F::Panel2)
        .Field("Label1", &F::Label1)
        .Field("Button1", &F::Button1)
        .Field("Button2", &F::Button2)
        .Field("Button3", &F::Button3)
        .Field("Panel1", &F::Panel1)
        .Field("Label2", &F::Label2)
        .Field("Label3", &F::Label3)
        .Field("Label4", &F::Label4)
        .Field("Label5", &F::Label5)
        .Field("Label6", &F::Label6)
        .Field("Button4", &F::Button4)
        .Field("BitBtn1", &F::BitBtn1)
        .Field("Button5", &F::Button5)
        .Method("Button1Click", &F::Button1Click)
        .Method("Button2Click", &F::Button2Click)
        .Method("Button3MouseMove", &F::Button3MouseMove)
        .Method("Button4MouseMove", &F::Button4MouseMove)
        .Method("Button5Click", &F::Button5Click));
    return info;
}
