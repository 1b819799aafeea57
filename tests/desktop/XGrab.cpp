// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// Reads a viewable window's pixels from the X server and turns them into a QImage that owns its
// own copy, so the XImage is freed as soon as the conversion ends.
QImage XGrab::ToImage(XImage* xi)
{
    QImage image(xi->width, xi->height, QImage::Format_RGB32);
    const bool direct = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xff0000
                        && xi->green_mask == 0xff00 && xi->blue_mask == 0xff;
    for (int y = 0; y < xi->height; ++y) {
        if (direct) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Copied row by row, since the source rows are bytes_per_line apart, which need not
            // match the QImage's own stride.
            std::memcpy(line, xi->data + size_t(y) * size_t(xi->bytes_per_line), size_t(xi->width) * 4);
            // The server leaves the top byte undefined, while Format_RGB32 expects 0xff there:
            // 0x00123456 becomes 0xff123456.
            for (int x = 0; x < xi->width; ++x)
                line[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < xi->width; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            image.setPixel(x, y, qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)));
        }
    }
    XDestroyImage(xi);
    return image;
}

QImage XGrab::Window(Display* display, unsigned long window)
{
    XWindowAttributes a{};
    // XGetImage on an unmapped window raises a BadMatch error, so the map state is checked first.
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return {};
    XImage* xi = XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    return xi ? ToImage(xi) : QImage();
}
