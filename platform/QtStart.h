// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <memory>

class QApplication;

namespace QtStart {
// Qt's application object, started with the program's name alone and, unless the user has named
// a platform to Qt, the window systems to try: the program reads no command line, so none of Qt's
// own options can reach it. An error an event handler lets escape is shown in a box and the
// message loop goes on. Where no display opens, or the display has too few colours, the process
// ends with exit code 1 and one line on standard error.
std::unique_ptr<QApplication> Start(const QString& programPath);
// Ends what Start left running beside the program (the fonts set up ahead, on a thread) and
// takes its own settings for Qt out of the environment again. Called once, when the application
// object has been made.
void Settle();
// Where the display has gone away (its server ended) while the program was not serving events,
// ends the program with exit code 1 and one line on standard error, before anything more is
// made on the dead connection. While the message loop runs, that happens as the loss is found.
void EndIfDisplayGone();
}
