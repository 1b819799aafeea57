// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XConnection.h"

#include <X11/Xlib.h>

#include <stdexcept>

XConnection::XConnection(const std::string& displayName) : x_(XOpenDisplay(displayName.c_str()))
{
    if (!x_)
        throw std::runtime_error("cannot connect to the X server on " + displayName);
}

XConnection::~XConnection() { XCloseDisplay(x_); }
