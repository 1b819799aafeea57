// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

class QLabel;
class QWidget;

// What assistive technology (AT-SPI on Linux) is told about our controls. Qt describes the
// widgets beneath them; where that says less than a screen reader should, our own description
// is given: a window is a window, a panel a panel, a picture a graphic and a bevel a separator.
// A button is named by its caption without the "&", and its press action carries the
// accelerator the keyboard rules give it. Labels keep Qt's description, which names a label by
// its text; a message line (see TLabel) announces each new text, which a screen reader speaks
// wherever the focus is: as an announcement where Qt has them (6.8 on), else as a notification
// shown, from a notification of its own that is never drawn and keeps that text.
namespace Accessibility {

// Called once the Qt application exists, so that these descriptions are asked before Qt's.
void Install();

// The message line shows a new text: assistive technology is told, and a screen reader speaks it.
void Announce(QLabel* line);

}
