// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>

// The program's start-up: the splash window through the counted wait, then the story window as
// the main window under the message loop.
namespace Startup {

// The steps of the main block after the runtime has started, in their order.
enum class Step {
    CreateSplash,   // the splash window, owned by the application object
    ShowSplash,
    UpdateSplash,   // painted on the screen before the wait
    BusyDelay,
    Initialize,
    CreateForm,     // the story window, which becomes the main window, hidden
    HideSplash,
    FreeSplash,
    Run,            // the loop has shown the story window, served it and ended
};
const char* StepName(Step step);

// The count of the splash window's wait.
constexpr std::int32_t SplashDelayCount = 5000;
// The program speaks Brazilian Portuguese ("Cê tá com pressa?").
constexpr const char* Language = "pt_BR";
// The desktop entry it is installed with, without ".desktop".
constexpr const char* DesktopEntry = TROCELO_APP_ID;

// What a test can watch or replace. The program watches the steps only to tell them where
// asked (main.cpp), and leaves the wait as it is.
struct Hooks {
    // Called once each step is done.
    std::function<void(Step)> StepDone;
    // Called instead of BusyDelay, with the same count.
    std::function<void(std::int32_t count)> Delay;
};

// Runs the main block on the application object, which must exist. Returns when the story
// window has closed.
void MainBlock(const Hooks& hooks = {});

} // namespace Startup
