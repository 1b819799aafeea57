#pragma once

class QKeyEvent;
class QWidget;

// The keyboard rules of our windows, in one place:
// - Tab and Shift+Tab move the focus over the visible, enabled tab stops in tab order;
// - the arrow keys move it over every visible, enabled windowed control in tab order, panels
//   included (Right and Down forward, Left and Up back), wrapping at the ends, with Ctrl or Shift
//   held as well as alone;
// - PageUp, PageDown, Home and End do nothing: they neither scroll a window nor move the focus;
// - Enter presses the focused button (Space is the button's own); on a panel both do nothing;
// - a caption's accelerator letter, typed with Alt or alone, presses its button.
namespace KeyboardRules {
// Installs the rules for every window of the program; called by each new window, acts once.
void Install();
// Applies the rules to a key pressed while `target` has the focus; true when it was used up.
bool HandleKeyPress(QWidget* target, const QKeyEvent& event);
}
