// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

// What the five listeners' buttons do. The rules keep no state: they read and write the window's
// controls at the moment of each event. They are written against any window that has the fields
// `Label2` and `Button1` ... `Button5` and an outer `Width()` and `Height()`, so the same code runs
// on the story window and, in the tests, on plain records.
namespace StoryRules {

inline constexpr const char* JoaoLine = "João, beije a minha mão...";
inline constexpr const char* JoseLine = "José, beije o meu pé...";
inline constexpr const char* DinizLine = "Diniz, beije o meu nariz...";
inline constexpr const char* NicolauLine = "Nicolau, porque foges de mim...?";
inline constexpr const char* JacintoLine = "Jacinto, porque foges de mim...?";

// One jump away from the pointer: 10 px up and to the left; from the top or left edge back to
// the bottom or right of the window, measured from its outer size as it is now. Top is stored
// before Left is read.
template <class Button, class Window>
void FleeStep(Button& button, const Window& window)
{
    const int top = button.Top();
    button.SetTop(top > 4 ? top - 10 : window.Height() - button.Height() - 10);
    const int left = button.Left();
    button.SetLeft(left > 2 ? left - 10 : window.Width() - button.Width() - 10);
}

template <class Window>
void Button1Click(Window& w)
{
    w.Label2->SetCaption(JoaoLine);
    w.Button2->SetEnabled(true);
}

template <class Window>
void Button2Click(Window& w)
{
    w.Label2->SetCaption(JoseLine);
    w.Button5->SetEnabled(true);
}

template <class Window>
void Button5Click(Window& w)
{
    w.Label2->SetCaption(DinizLine);
    w.Button3->SetEnabled(true);
}

template <class Window>
void Button3MouseMove(Window& w)
{
    w.Label2->SetCaption(NicolauLine);
    FleeStep(*w.Button3, w);
    w.Button4->SetEnabled(true);
}

template <class Window>
void Button4MouseMove(Window& w)
{
    w.Label2->SetCaption(JacintoLine);
    FleeStep(*w.Button4, w);
}

} // namespace StoryRules
