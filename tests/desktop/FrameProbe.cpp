// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

// frame_probe: the story window, made from its layout and shown as the program shows it; each
// SIGUSR1 hides it and shows it again, placed anew as a window hidden any way is at its next
// showing. After each showing it says "shown N" on standard output. It ends when the window is
// closed. Test use only.
#include "platform/Application.h"
#include "app/Startup.h"
#include "forms/UnitTrocelo.h"

#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t showAgain = 0;

void NoteShowAgain(int) { showAgain = 1; }

void SayShown()
{
    static int showings = 0;
    std::printf("shown %d\n", ++showings);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 1)
        return 2;
    std::signal(SIGUSR1, NoteShowAgain);
    return RunProgram(argv[0], Startup::Language, Startup::DesktopEntry, [] {
        Application->CreateForm(FormTrocelo);
        QTimer again;
        QObject::connect(&again, &QTimer::timeout, [] {
            if (!showAgain || !FormTrocelo)
                return;
            showAgain = 0;
            FormTrocelo->Hide();
            FormTrocelo->Show();
            SayShown();
        });
        again.start(20);
        // Once the loop runs, the window has been shown.
        QTimer::singleShot(0, [] { SayShown(); });
        Application->Run();
    });
}
