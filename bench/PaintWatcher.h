// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "WindowTracker.h"

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Watches, through the X server, the top-level windows of one process (a WindowTracker): when
// each is mapped, when the server first receives drawing into it (the DAMAGE extension), and when
// it is unmapped. Times are seconds on the monotonic clock, taken as each event is read.
class PaintWatcher {
public:
    struct Window {
        unsigned long id = 0;
        double mappedAt = -1;
        double firstPaintAt = -1;
        double unmappedAt = -1;
        double lastPaintAt = -1;
        int paints = 0;
        int width = 0;
        int height = 0;
    };

    explicit PaintWatcher(const std::string& display);
    ~PaintWatcher();
    PaintWatcher(const PaintWatcher&) = delete;
    PaintWatcher& operator=(const PaintWatcher&) = delete;

    // Forgets the windows seen so far and follows the windows of this process from now on.
    void Follow(pid_t pid);

    // Handles events until `done` holds, the deadline passes, or `stopFd` (when given) becomes
    // readable. Returns whether `done` holds.
    bool PumpUntil(double deadline, const std::function<bool()>& done, int stopFd = -1);

    // The followed process's windows, in the order they were first mapped.
    std::vector<const Window*> Mapped() const;
    // When a followed window was last mapped, unmapped, resized or drawn into.
    double LastActivity() const { return lastActivity_; }

    // Asks the window to close, as the close box of its frame does.
    void Close(const Window& window);

    static double Now() { return WindowTracker::Now(); }

private:
    void Handle(const union _XEvent& event);

    struct Tracked {
        Window info;
        unsigned long damage = 0;
        bool ours = false;
        long mapOrder = -1;
    };

    WindowTracker tracker_;
    _XDisplay* dpy_ = nullptr; // the tracker's connection
    int damageEventBase_ = 0;
    unsigned long protocolsAtom_ = 0;
    unsigned long deleteAtom_ = 0;
    long mapCount_ = 0;
    double lastActivity_ = -1;
    std::map<unsigned long, Tracked> windows_;
};
