// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Startup.h"

#include "platform/Application.h"
#include "BusyDelay.h"
#include "forms/UnitSplash.h"
#include "forms/UnitTrocelo.h"

const char* Startup::StepName(Step step)
{
    switch (step) {
    case Step::CreateSplash: return "CreateSplash";
    case Step::ShowSplash: return "ShowSplash";
    case Step::UpdateSplash: return "UpdateSplash";
    case Step::BusyDelay: return "BusyDelay";
    case Step::Initialize: return "Initialize";
    case Step::CreateForm: return "CreateForm";
    case Step::HideSplash: return "HideSplash";
    case Step::FreeSplash: return "FreeSplash";
    case Step::Run: return "Run";
    }
    return "?";
}

void Startup::MainBlock(const Hooks& hooks)
{
    const auto done = [&hooks](Step step) {
        if (hooks.StepDone)
            hooks.StepDone(step);
    };

    // Made directly, not through CreateForm, so that it does not become the main window.
    SplashForm = TForm::Create<TSplashForm>(Application);
    done(Step::CreateSplash);
    SplashForm->Show();
    done(Step::ShowSplash);
    // No message loop runs yet, nor during the wait: the window must be on the screen now.
    SplashForm->Update();
    done(Step::UpdateSplash);
    if (hooks.Delay)
        hooks.Delay(SplashDelayCount);
    else
        BusyDelay(SplashDelayCount);
    done(Step::BusyDelay);

    Application->Initialize();
    done(Step::Initialize);
    Application->CreateForm(FormTrocelo);
    done(Step::CreateForm);

    SplashForm->Hide();
    done(Step::HideSplash);
    SplashForm->Free();
    // Nothing may reach the destroyed window through its reference.
    SplashForm = nullptr;
    done(Step::FreeSplash);

    Application->Run();
    done(Step::Run);
}
