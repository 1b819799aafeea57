// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "XProperty.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Read {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    Read(Display* display, unsigned long window, unsigned long property, unsigned long wanted)
    {
        unsigned long after = 0;
        // 1 M items: more than any property a window manager or a program sets.
        if (XGetWindowProperty(display, window, property, 0, 1L << 20, False, wanted, &type, &format, &count, &after,
                               &data) != Success)
            data = nullptr;
    }
    ~Read()
    {
        if (data)
            XFree(data);
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    // A property that is missing has type None; one of another type than asked comes without data.
    bool Has(unsigned long wanted, int wantedFormat) const
    {
        return data && type != None && (wanted == AnyPropertyType || type == wanted) && format == wantedFormat;
    }
};

} // namespace

std::optional<std::vector<unsigned long>> XProperty::Items(Display* display, unsigned long window,
                                                           unsigned long property, unsigned long type)
{
    const Read r(display, window, property, type);
    if (!r.Has(type, 32))
        return std::nullopt;
    // Xlib hands format-32 items as longs, whatever their size on the wire.
    const auto* items = reinterpret_cast<const unsigned long*>(r.data);
    return std::vector<unsigned long>(items, items + r.count);
}

std::optional<std::string> XProperty::Text(Display* display, unsigned long window, unsigned long property,
                                           unsigned long type)
{
    const Read r(display, window, property, type);
    if (!r.Has(type, 8))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(r.data), r.count);
}

unsigned long XProperty::Single(Display* display, unsigned long window, unsigned long property, unsigned long type)
{
    const auto items = Items(display, window, property, type);
    return items && items->size() == 1 ? items->front() : 0;
}

std::pair<std::string, std::string> XProperty::Class(Display* display, unsigned long window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    std::pair<std::string, std::string> names(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}
