// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "PaintWatcher.h"
#include "XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <poll.h>
#include <stdexcept>

namespace {
// Windows come and go while we look at them; a request on one that is already gone fails
// harmlessly, and the failure is no concern of the benchmark.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
}

double PaintWatcher::Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

PaintWatcher::PaintWatcher(const std::string& display)
{
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot connect to " + display);
    int errorBase = 0;
    if (!XDamageQueryExtension(dpy_, &damageEventBase_, &errorBase)) {
        XCloseDisplay(dpy_);
        throw std::runtime_error("the X server on " + display + " has no DAMAGE extension");
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(dpy_, &major, &minor);
    XSetErrorHandler(IgnoreErrors);
    pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    protocolsAtom_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    // New top-level windows are created as children of the root, before any window manager
    // reparents them.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
}

PaintWatcher::~PaintWatcher() { XCloseDisplay(dpy_); }

void PaintWatcher::Follow(pid_t pid)
{
    for (auto& [id, w] : windows_)
        if (w.damage)
            XDamageDestroy(dpy_, w.damage);
    windows_.clear();
    XSync(dpy_, False);
    pid_ = pid;
    mapCount_ = 0;
    lastActivity_ = -1;
}

bool PaintWatcher::OwnedByFollowed(unsigned long window)
{
    return static_cast<pid_t>(XProperty::Single(dpy_, window, pidAtom_, XA_CARDINAL)) == pid_;
}

void PaintWatcher::Handle()
{
    XEvent e;
    XNextEvent(dpy_, &e);
    const double now = Now();
    if (e.type == damageEventBase_ + XDamageNotify) {
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
        // Empty the damage again, so the next drawing reports anew.
        XDamageSubtract(dpy_, d.damage, None, None);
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
    switch (e.type) {
    case CreateNotify: {
        const auto& c = e.xcreatewindow;
        if (c.parent != DefaultRootWindow(dpy_) || c.override_redirect)
            return;
        Tracked t;
        t.info.id = c.window;
        t.info.width = c.width;
        t.info.height = c.height;
        XSelectInput(dpy_, c.window, StructureNotifyMask);
        t.damage = XDamageCreate(dpy_, c.window, XDamageReportNonEmpty);
        // Should the window have been mapped before the server took our selection, its map
        // notice never comes: take the map state as it is now.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy_, c.window, &attributes) && attributes.map_state != IsUnmapped) {
            t.ours = OwnedByFollowed(c.window);
            if (t.ours) {
                t.info.mappedAt = now;
                t.mapOrder = mapCount_++;
            }
        }
        windows_[c.window] = t;
        return;
    }
    case MapNotify: {
        // Only the window's own notice: the root's copy would count a top-level window twice.
        if (e.xmap.event != e.xmap.window)
            return;
        auto it = windows_.find(e.xmap.window);
        if (it == windows_.end())
            return;
        Tracked& t = it->second;
        if (!t.ours)
            t.ours = OwnedByFollowed(t.info.id);
        if (!t.ours)
            return;
        if (t.info.mappedAt < 0) {
            t.info.mappedAt = now;
            t.mapOrder = mapCount_++;
        }
        lastActivity_ = now;
        return;
    }
    case UnmapNotify: {
        if (e.xunmap.event != e.xunmap.window)
            return;
        auto it = windows_.find(e.xunmap.window);
        if (it == windows_.end() || !it->second.ours)
            return;
        if (it->second.info.unmappedAt < 0 && it->second.info.mappedAt >= 0)
            it->second.info.unmappedAt = now;
        lastActivity_ = now;
        return;
    }
    case ConfigureNotify: {
        if (e.xconfigure.event != e.xconfigure.window)
            return;
        auto it = windows_.find(e.xconfigure.window);
        if (it == windows_.end())
            return;
        it->second.info.width = e.xconfigure.width;
        it->second.info.height = e.xconfigure.height;
        if (it->second.ours)
            lastActivity_ = now;
        return;
    }
    case DestroyNotify: {
        if (e.xdestroywindow.event != e.xdestroywindow.window)
            return;
        // The server frees the damage object with its window.
        auto it = windows_.find(e.xdestroywindow.window);
        if (it != windows_.end())
            it->second.damage = 0;
        return;
    }
    default:
        return;
    }
}

bool PaintWatcher::PumpUntil(double deadline, const std::function<bool()>& done, int stopFd)
{
    const int xfd = ConnectionNumber(dpy_);
    for (;;) {
        while (XPending(dpy_) > 0)
            Handle();
        if (done())
            return true;
        const double left = deadline - Now();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{xfd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int count = stopFd >= 0 ? 2 : 1;
        const int r = poll(fds, count, static_cast<int>(std::ceil(left * 1000)));
        if (r < 0)
            continue;
        if (count == 2 && fds[1].revents) {
            while (XPending(dpy_) > 0)
                Handle();
            return done();
        }
    }
}

std::vector<const PaintWatcher::Window*> PaintWatcher::Mapped() const
{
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
    XSendEvent(dpy_, window.id, False, NoEventMask, &e);
    XFlush(dpy_);
}
