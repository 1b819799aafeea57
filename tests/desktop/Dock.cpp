// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Dock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

Dock::Dock(const std::string& displayName, int screenWidth, int height)
{
    x_ = XOpenDisplay(displayName.c_str());
    if (!x_)
        throw std::runtime_error("cannot open display " + displayName + " for the dock");
    const int screen = DefaultScreen(x_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x335577;
    window_ = XCreateWindow(x_, RootWindow(x_, screen), 0, 0, static_cast<unsigned>(screenWidth),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel, &attributes);
    XStoreName(x_, window_, "Dock");
    // Where it is put, not where the window manager would place a new window.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = screenWidth;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(x_, window_, &hints);

    const Atom type = XInternAtom(x_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(x_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(x_, window_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock),
                    1);
    // left, right, top, bottom; then the start and end of each strip along its edge.
    const long partial[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, screenWidth - 1, 0, 0};
    XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(partial), 12);
    XChangeProperty(x_, window_, XInternAtom(x_, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial), 4);
    XMapWindow(x_, window_);
    XFlush(x_);
}

Dock::~Dock()
{
    if (!x_)
        return;
    XDestroyWindow(x_, window_);
    XCloseDisplay(x_);
}

std::optional<QRect> Dock::WorkArea()
{
    XWindowAttributes state{};
    if (XGetWindowAttributes(x_, window_, &state) && state.map_state == IsUnmapped) {
        XMapWindow(x_, window_);
        XSync(x_, False);
    }
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom workArea = XInternAtom(x_, "_NET_WORKAREA", False);
    std::optional<QRect> area;
    if (XGetWindowProperty(x_, DefaultRootWindow(x_), workArea, 0, 4, False, XA_CARDINAL, &actualType, &format,
                           &count, &after, &data) == Success
        && data && format == 32 && count >= 4) {
        const long* v = reinterpret_cast<const long*>(data);
        area = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    }
    if (data)
        XFree(data);
    return area;
}
