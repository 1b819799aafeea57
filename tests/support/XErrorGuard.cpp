// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XErrorGuard.h"

#include <X11/Xlib.h>

// Catches X protocol errors for a stack of guards linked through `outer_`: Xlib calls the one
// static Handle, which writes the code to the innermost guard, `current_`, alone.
struct XErrorNote {
    static int Handle(Display*, XErrorEvent* error)
    {
        if (XErrorGuard::current_)
            XErrorGuard::current_->lastError_ = error->error_code;
        return 0;
    }
};

XErrorGuard::XErrorGuard() : outer_(current_)
{
    outerHandler_ = reinterpret_cast<void (*)()>(XSetErrorHandler(XErrorNote::Handle));
    current_ = this;
}

XErrorGuard::~XErrorGuard()
{
    current_ = outer_;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(outerHandler_));
}
