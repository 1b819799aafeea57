// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "XConnection.h"
#include "XErrorGuard.h"

#include <functional>
#include <string>

// Xlib's own names clash with Qt's and ours; these take its display and events as they are.
struct _XDisplay;
union _XEvent;

// Follows, on a connection of its own to an X desktop, the top-level windows one process makes:
// it hears of every window created at the root, and a window it is told to watch reports its
// own map, unmap, resize and destruction wherever the window manager puts it. What each notice
// means is its user's: the desktop tests keep them as a list of events, the start-up benchmark
// times them. X errors on the connection are ignored while it lives (windows go while they are
// looked at).
class WindowTracker {
public:
    explicit WindowTracker(const std::string& displayName);
    ~WindowTracker() = default;
    WindowTracker(const WindowTracker&) = delete;
    WindowTracker& operator=(const WindowTracker&) = delete;

    _XDisplay* Display() const { return x_.get(); }
    unsigned long Root() const;

    // The process whose windows are followed from now on (0: none named yet).
    void Follow(long pid) { pid_ = pid; }
    long Followed() const { return pid_; }
    // The process that made the window, as it says in _NET_WM_PID (0: it does not say).
    long Pid(unsigned long window) const;
    // A window the followed process made, by its word.
    bool OfFollowed(unsigned long window) const { return pid_ > 0 && Pid(window) == pid_; }
    // A window of some other process than the followed one (one that names no process is none).
    bool Foreign(unsigned long window) const;

    // From now on the window reports its own map, unmap, resize and destruction (and `extraMask`'s
    // events), wherever the window manager puts it.
    void Watch(unsigned long window, long extraMask = 0);

    // A new top-level window: created at the root, and no popup that bypasses the window manager.
    bool TopLevelCreated(const _XEvent& event) const;
    // A map, unmap, resize or destruction notice that the window sent about itself, not the copy
    // its parent gets: each change is then seen once. The window's id, or 0.
    static unsigned long OwnNotice(const _XEvent& event);
    // A notice the root got about one of its children (a frame's map or unmap): the child, or 0.
    unsigned long RootNotice(const _XEvent& event) const;

    using Handler = std::function<void(const _XEvent&)>;
    // Hands every event the server has sent so far to `handle`, in order.
    void Pump(const Handler& handle);
    // Hands events to `handle` as they come until `done` holds, `deadline` (seconds on the
    // monotonic clock, as Now) passes or `stopFd` (when given) becomes readable; returns whether
    // `done` holds.
    bool PumpUntil(double deadline, const std::function<bool()>& done, const Handler& handle, int stopFd = -1);

    // Seconds on the monotonic clock.
    static double Now();

private:
    XErrorGuard errors_;
    XConnection x_;
    unsigned long pidAtom_ = 0;
    long pid_ = 0;
};
