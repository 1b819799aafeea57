// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

// What assistive technology (AT-SPI on Linux) is told about our controls. Qt describes the
// widgets beneath them; where that says less than a screen reader should, our own description
// is given: a window is a window, a panel a panel, a picture a graphic and a bevel a separator.
// Buttons and labels keep Qt's description, which names a button by its caption without the "&"
// and a label by its text.
namespace Accessibility {

// Called once the Qt application exists, so that these descriptions are asked before Qt's.
void Install();

}
