// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <vector>

class QKeyEvent;
class QWidget;
class TControl;
class TWinControl;

// The keyboard rules of our windows, in one place:
// - Tab and Shift+Tab move the focus over the visible, enabled tab stops in tab order;
// - the arrow keys move it over every visible, enabled windowed control in tab order, panels
//   included (Right and Down forward, Left and Up back), wrapping at the ends, with Ctrl or Shift
//   held as well as alone;
// - PageUp, PageDown, Home and End do nothing: they neither scroll a window nor move the focus;
// - Enter presses the focused button (Space is the button's own); on a panel both do nothing;
// - a caption's accelerator letter, typed with Alt or alone, presses its button.
namespace KeyboardRules {
// Installs the rules for every window of the program; the application object calls it once.
void Install();
// The controls of a window that can hold the focus, in tab order (depth first, each parent's
// by TabOrder).
std::vector<TControl*> TabOrderList(const TWinControl& window);
// Moves the focus to the window's next (or previous) control that can take it, wrapping at the
// ends; with checkTabStop only to controls that are tab stops.
void SelectNext(const TWinControl& window, bool forward, bool checkTabStop);
// Applies the rules to a key pressed while `target` has the focus; true when it was used up.
bool HandleKeyPress(QWidget* target, const QKeyEvent& event);
}
