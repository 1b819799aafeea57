// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XConnection.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <stdexcept>

// Opens and closes a connection to an X server, and waits on its socket for events up to a time
// limit.
XConnection::XConnection(const std::string& displayName) : x_(XOpenDisplay(displayName.c_str()))
{
    if (!x_)
        throw std::runtime_error("cannot connect to the X server on " + displayName);
}

// A constructor that throws runs no destructor, so `x_` is not null here.
XConnection::~XConnection() { XCloseDisplay(x_); }

bool AwaitEvent(Display* x, std::chrono::steady_clock::time_point end)
{
    if (XPending(x) > 0)
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd fd{ConnectionNumber(x), POLLIN, 0};
    // One millisecond more covers the cast's truncation: 2.7 ms left waits 3.
    poll(&fd, 1, int(left.count()) + 1);
    return XPending(x) > 0 || std::chrono::steady_clock::now() < end;
}
