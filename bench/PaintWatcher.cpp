// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "PaintWatcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <stdexcept>

// Turns the X events delivered by tracker_ into one record per top-level window in windows_.
// PumpUntil runs the tracker's loop with Handle as its callback; Handle adds a record on creation
// and fills in times and sizes from later notices. Mapped then reads out the records that belong
// to the followed process. Both members share one connection, so tracker_ has to be constructed
// before dpy_. Follow clears the records and the counters, and so starts a new measurement.
PaintWatcher::PaintWatcher(const std::string& display) : tracker_(display), dpy_(tracker_.Display())
{
    int errorBase = 0;
    if (!XDamageQueryExtension(dpy_, &damageEventBase_, &errorBase))
        throw std::runtime_error("the X server on " + display + " has no DAMAGE extension");
    int major = 1, minor = 1;
    // The DAMAGE protocol wants the version negotiated before its other requests are used.
    XDamageQueryVersion(dpy_, &major, &minor);
    protocolsAtom_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    XSync(dpy_, False);
}

PaintWatcher::~PaintWatcher() = default;

void PaintWatcher::Follow(pid_t pid)
{
    // A record whose window was destroyed has damage 0, as the server has already freed that
    // object; destroying it again would be an X error.
    for (auto& [id, w] : windows_)
        if (w.damage)
            XDamageDestroy(dpy_, w.damage);
    windows_.clear();
    XSync(dpy_, False);
    tracker_.Follow(pid);
    mapCount_ = 0;
    lastActivity_ = -1;
}

void PaintWatcher::Handle(const XEvent& e)
{
    const double now = Now();
    if (e.type == damageEventBase_ + XDamageNotify) {
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
        // Empty the damage again, so the next drawing reports anew.
        XDamageSubtract(dpy_, d.damage, None, None);
        // Paints count only after the map was recorded, so firstPaintAt is never earlier than
        // mappedAt. As damage is reported only when it turns non-empty, paints counts notices, not
        // single drawing requests.
        auto it = windows_.find(d.drawable);
        if (it == windows_.end() || !it->second.ours || it->second.info.mappedAt < 0)
            return;
        Window& w = it->second.info;
        if (w.firstPaintAt < 0)
            w.firstPaintAt = now;
        w.lastPaintAt = now;
        ++w.paints;
        lastActivity_ = now;
        return;
    }
    if (tracker_.TopLevelCreated(e)) {
        const auto& c = e.xcreatewindow;
        Tracked t;
        t.info.id = c.window;
        t.info.width = c.width;
        t.info.height = c.height;
        tracker_.Watch(c.window);
        t.damage = XDamageCreate(dpy_, c.window, XDamageReportNonEmpty);
        // Should the window have been mapped before the server took our selection, its map
        // notice never comes: take the map state as it is now.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy_, c.window, &attributes) && attributes.map_state != IsUnmapped) {
            t.ours = tracker_.OfFollowed(c.window);
            if (t.ours) {
                t.info.mappedAt = now;
                t.mapOrder = mapCount_++;
            }
        }
        // Stored even while ours is false: ownership is asked again at MapNotify.
        windows_[c.window] = t;
        return;
    }
    // Only a window's own notices: the root's copy of a map would count a top-level window twice.
    const auto it = windows_.find(WindowTracker::OwnNotice(e));
    if (it == windows_.end())
        return;
    Tracked& t = it->second;
    switch (e.type) {
    case MapNotify:
        if (!t.ours)
            t.ours = tracker_.OfFollowed(t.info.id);
        if (!t.ours)
            return;
        // Only the first map sets the time and the order. A window mapped, unmapped and mapped
        // again keeps both, though lastActivity_ moves on.
        if (t.info.mappedAt < 0) {
            t.info.mappedAt = now;
            t.mapOrder = mapCount_++;
        }
        lastActivity_ = now;
        return;
    case UnmapNotify:
        if (!t.ours)
            return;
        if (t.info.unmappedAt < 0 && t.info.mappedAt >= 0)
            t.info.unmappedAt = now;
        lastActivity_ = now;
        return;
    case ConfigureNotify:
        t.info.width = e.xconfigure.width;
        t.info.height = e.xconfigure.height;
        if (t.ours)
            lastActivity_ = now;
        return;
    case DestroyNotify:
        // The server frees the damage object with its window.
        t.damage = 0;
        return;
    default:
        return;
    }
}

bool PaintWatcher::PumpUntil(double deadline, const std::function<bool()>& done, int stopFd)
{
    return tracker_.PumpUntil(deadline, done, [this](const XEvent& e) { Handle(e); }, stopFd);
}

std::vector<const PaintWatcher::Window*> PaintWatcher::Mapped() const
{
    // The map is sorted by window id, hence the sort by mapOrder: the first window mapped has 0,
    // the next 1. The pointers lead into map nodes, which stay put as windows are added, until
    // Follow clears them. Destroyed windows keep their records.
    std::vector<const Tracked*> tracked;
    for (const auto& [id, t] : windows_)
        if (t.ours && t.mapOrder >= 0)
            tracked.push_back(&t);
    std::sort(tracked.begin(), tracked.end(), [](const Tracked* a, const Tracked* b) { return a->mapOrder < b->mapOrder; });
    std::vector<const Window*> result;
    for (const Tracked* t : tracked)
        result.push_back(&t->info);
    return result;
}

void PaintWatcher::Close(const Window& window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = protocolsAtom_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(deleteAtom_);
    e.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window. No reply is awaited,
    // so the flush is what sends it.
    XSendEvent(dpy_, window.id, False, NoEventMask, &e);
    XFlush(dpy_);
}
