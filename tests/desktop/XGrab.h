// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

// Xlib's own names clash with Qt's and ours; these take its display, images and ids as they are.
struct _XDisplay;
struct _XImage;

// What the X server holds of a window, as 32-bit RGB.
namespace XGrab {
// `image` converted; it is destroyed.
QImage ToImage(_XImage* image);
// The whole of `window` as the server holds it (under a compositor, the window's own copy); empty
// where it is not viewable or has gone.
QImage Window(_XDisplay* display, unsigned long window);
} // namespace XGrab
