// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QTest>
#include <QWidget>

// Makes a shown window the active one, as the window system does when the user picks it, and
// waits until Qt says it is; false if it never became active.
inline bool MakeActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
