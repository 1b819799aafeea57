// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/BitBtn.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Panel.h"

// The story window: five story lines, a button for each listener, the message line and the
// close button. Its appearance is the stored layout; the class adds the listeners' handlers.
class TFormTrocelo : public TForm {
public:
    using TForm::TForm;

    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TButton* Button4 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TButton* Button5 = nullptr;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Button4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Button5Click(TObject* Sender);

    // The fields and handlers the layout binds by name.
    static const TClassInfo& ClassInfo();
};

extern TFormTrocelo* FormTrocelo;
