// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QChar>

// What a key means in Latin letters, for a key that types a letter of another script (Cyrillic,
// Greek, Arabic, Hebrew...): the letter the same key gives in the first of the user's keyboard
// layouts that gives a Latin one, or, where none of them does, in the US layout, which is where a
// keyboard's Latin labels are. That is how Qt's own shortcuts read such a key. Read from the X
// server's keymap as the key is pressed, so a layout the user has just added counts.
namespace KeyboardLayouts {
// `keycode` is the X keycode of the key (a key event's native scan code); a null QChar if no
// layout gives the key a Latin letter.
QChar LatinLetter(quint32 keycode);
}
