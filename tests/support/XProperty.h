// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib's own names clash with Qt's and ours; these take its display and ids as they are.
struct _XDisplay;

// The whole of one property of a window, read in one request, when it is there and of the type
// asked for (AnyPropertyType, 0, takes whatever it is).
namespace XProperty {
// Items of format 32: cardinals, atoms, window ids.
std::optional<std::vector<unsigned long>> Items(_XDisplay* display, unsigned long window, unsigned long property,
                                                unsigned long type);
// A property of format 8: a string.
std::optional<std::string> Text(_XDisplay* display, unsigned long window, unsigned long property,
                                unsigned long type);
// The one item of a format-32 property of exactly one item (a pid, a window id), or 0.
unsigned long Single(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type);
// WM_CLASS: the instance's name and the class; both empty where the window has none.
std::pair<std::string, std::string> Class(_XDisplay* display, unsigned long window);
} // namespace XProperty
