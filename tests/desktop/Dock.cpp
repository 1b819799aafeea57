// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Dock.h"
#include "XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>


Dock::Dock(const std::string& displayName, int screenWidth, int height) : x_(displayName)
{
    const int screen = DefaultScreen(x_.get());
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x335577;
    window_ = XCreateWindow(x_, RootWindow(x_.get(), screen), 0, 0, static_cast<unsigned>(screenWidth),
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

Dock::~Dock() { XDestroyWindow(x_, window_); }

std::optional<QRect> Dock::WorkArea()
{
    XWindowAttributes state{};
    if (XGetWindowAttributes(x_, window_, &state) && state.map_state == IsUnmapped) {
        XMapWindow(x_, window_);
        XSync(x_, False);
    }
    // Left, top, width and height of each desktop: the first desktop's.
    const auto area = XProperty::Items(x_, DefaultRootWindow(x_.get()), XInternAtom(x_, "_NET_WORKAREA", False),
                                       XA_CARDINAL);
    if (!area || area->size() < 4)
        return std::nullopt;
    return QRect(int((*area)[0]), int((*area)[1]), int((*area)[2]), int((*area)[3]));
}
