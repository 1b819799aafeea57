// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <string>

// Xlib's own names clash with Qt's and ours; this hands out its display as it is.
struct _XDisplay;

// A connection of one's own to an X server, closed when it ends.
class XConnection {
public:
    // Throws std::runtime_error when the server on `displayName` does not answer.
    explicit XConnection(const std::string& displayName);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    _XDisplay* get() const { return x_; }
    operator _XDisplay*() const { return x_; }

private:
    _XDisplay* x_;
};

// Waits on the connection until an event is there to read, or `end` has passed; false once it
// has passed with none. The events stay queued for XNextEvent.
bool AwaitEvent(_XDisplay* x, std::chrono::steady_clock::time_point end);
