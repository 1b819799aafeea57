// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "XConnection.h"

#include <QRect>
#include <optional>
#include <string>

// A panel such as a desktop's taskbar: a dock window along the top edge of the screen that
// reserves its strip (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT), so that the window manager takes
// the strip out of the work area, and Qt out of the screen's available area. It talks to the X
// server through a connection of its own, and goes with it.
class Dock {
public:
    Dock(const std::string& displayName, int screenWidth, int height);
    ~Dock();
    Dock(const Dock&) = delete;
    Dock& operator=(const Dock&) = delete;

    // The work area the window manager announces (_NET_WORKAREA of the first desktop), if any.
    // While the dock is not yet on the screen, asks again to map it: a window manager that was
    // still starting when the first request came may have let it go.
    std::optional<QRect> WorkArea();

private:
    XConnection x_;
    unsigned long window_ = 0;
};
