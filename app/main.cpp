// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "platform/Application.h"
#include "Startup.h"

#include <QLoggingCategory>

// Each step of the main block as it is done, for whoever asks with
// QT_LOGGING_RULES="trocelo.startup.debug=true"; nothing is written otherwise.
Q_LOGGING_CATEGORY(StartupSteps, "trocelo.startup", QtInfoMsg)

// Trocelo em vandrim. The runtime starts (the application object, on the display), the main
// block puts up the splash window, waits, hands over to the story window and runs it until it is
// closed; the program then ends with exit code 0.
int main(int, char* argv[])
{
    return RunProgram(argv[0], Startup::Language, Startup::DesktopEntry, [] {
        Startup::MainBlock({[](Startup::Step step) { qCDebug(StartupSteps, "%s", Startup::StepName(step)); }, {}});
    });
}
