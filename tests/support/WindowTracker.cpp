// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "WindowTracker.h"
#include "XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <ctime>
#include <poll.h>

// Keeps one X connection listening for window changes: SubstructureNotifyMask on the root brings
// the creation, map and unmap of its children, and Watch adds single windows' own notices. Pump
// empties the event queue into a handler, and PumpUntil alternates that with a test and a poll.
// TopLevelCreated, OwnNotice and RootNotice sort the events inside the handler, which may itself
// call Watch.
WindowTracker::WindowTracker(const std::string& displayName) : x_(displayName)
{
    pidAtom_ = XInternAtom(x_, "_NET_WM_PID", False);
    // New top-level windows are created as children of the root, before any window manager
    // reparents them.
    XSelectInput(x_, DefaultRootWindow(x_.get()), SubstructureNotifyMask);
    // Once this returns the server has the selection, so windows that other connections make from
    // now on are reported.
    XSync(x_, False);
}

unsigned long WindowTracker::Root() const { return DefaultRootWindow(x_.get()); }

long WindowTracker::Pid(unsigned long window) const
{
    return long(XProperty::Single(x_, window, pidAtom_, XA_CARDINAL));
}

bool WindowTracker::Foreign(unsigned long window) const
{
    const long pid = Pid(window);
    return pid_ > 0 && pid > 0 && pid != pid_;
}

void WindowTracker::Watch(unsigned long window, long extraMask)
{
    // XSelectInput replaces this connection's earlier mask on the window, so a second call must
    // repeat any `extraMask` still wanted.
    XSelectInput(x_, window, StructureNotifyMask | extraMask);
}

bool WindowTracker::TopLevelCreated(const XEvent& e) const
{
    return e.type == CreateNotify && e.xcreatewindow.parent == Root() && !e.xcreatewindow.override_redirect;
}

// `event` is the window the notice was selected on: the window itself under StructureNotifyMask,
// its parent under SubstructureNotifyMask.
unsigned long WindowTracker::OwnNotice(const XEvent& e)
{
    switch (e.type) {
    case MapNotify:
        return e.xmap.event == e.xmap.window ? e.xmap.window : 0;
    case UnmapNotify:
        return e.xunmap.event == e.xunmap.window ? e.xunmap.window : 0;
    case ConfigureNotify:
        return e.xconfigure.event == e.xconfigure.window ? e.xconfigure.window : 0;
    case DestroyNotify:
        return e.xdestroywindow.event == e.xdestroywindow.window ? e.xdestroywindow.window : 0;
    default:
        return 0;
    }
}

unsigned long WindowTracker::RootNotice(const XEvent& e) const
{
    switch (e.type) {
    case MapNotify:
        return e.xmap.event == Root() ? e.xmap.window : 0;
    case UnmapNotify:
        return e.xunmap.event == Root() ? e.xunmap.window : 0;
    default:
        return 0;
    }
}

void WindowTracker::Pump(const Handler& handle)
{
    while (XPending(x_) > 0) {
        XEvent e;
        XNextEvent(x_, &e);
        handle(e);
    }
}

bool WindowTracker::PumpUntil(double deadline, const std::function<bool()>& done, const Handler& handle, int stopFd)
{
    const int xfd = ConnectionNumber(x_.get());
    for (;;) {
        Pump(handle);
        if (done())
            return true;
        const double left = deadline - Now();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{xfd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int count = stopFd >= 0 ? 2 : 1;
        // Rounded up, so 0.3 ms left waits 1 ms rather than 0, which would spin until the
        // deadline.
        const int r = poll(fds, nfds_t(count), static_cast<int>(std::ceil(left * 1000)));
        if (r < 0)
            continue;
        if (count == 2 && fds[1].revents) {
            // Events that came along with the stop are still handled before the last test.
            Pump(handle);
            return done();
        }
    }
}

double WindowTracker::Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
