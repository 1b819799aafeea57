// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Process.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Wayland compositors a private desktop can run, each with XWayland: weston on its headless
// backend, GNOME's mutter and KDE Plasma's kwin_wayland on a virtual output.
enum class CompositorKind { Weston, Mutter, Kwin };

// A compositor on a folder of its own (its runtime folder and its home: its settings are written
// there, none of the user's reach it) and a Wayland socket in it, with XWayland up and managed by
// the compositor's X window manager by the time it is handed over. It goes, with its XWayland and
// all it started, when the object goes.
//
// While it runs, this process's XAUTHORITY names XWayland's cookie (where XWayland wants one), so
// that this process's own connections to XWayland are let in, as the programs' are.
class Compositor {
public:
    struct Options {
        CompositorKind kind = CompositorKind::Weston;
        int width = 1280;
        int height = 1024;
        // Where its output is kept (<name>.log, and weston's own log as weston-own.log); empty:
        // nowhere once it has gone.
        std::string logDir;
    };

    // "weston", "mutter", "kwin".
    static std::string_view NameOf(CompositorKind kind);
    // Why it cannot run on this machine (its program is not installed); empty when it can.
    static std::string Unavailable(CompositorKind kind);

    explicit Compositor(Options options);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // XWayland's display (":N") and its cookie's file (empty where it wants none).
    const std::string& XDisplay() const { return xDisplay_; }
    const std::string& XAuthority() const { return xAuthority_; }
    // Its major version, where its log tells it (weston); 0 where not.
    int MajorVersion() const { return majorVersion_; }
    bool Running() const;
    // Its output so far, for a message.
    std::string LogPath() const;

    // The environment a program meets on this desktop as a Wayland session gives it: this
    // process's own less any other display and the platform override, with WAYLAND_DISPLAY and
    // XDG_RUNTIME_DIR naming this compositor, XDG_SESSION_TYPE=wayland, and, if `withX11`,
    // DISPLAY (and XAUTHORITY) naming its XWayland; then `extra` ("NAME=value" each).
    std::vector<std::string> ProgramEnvironment(bool withX11, const std::vector<std::string>& extra = {}) const;

private:
    void WaitUntilUp(const std::string& readyFile);
    void CleanUp();

    Options options_;
    // Its runtime folder and home, and the name of its Wayland socket there.
    std::string folder_;
    std::string socket_ = "wayland-trocelo";
    std::string xDisplay_;
    std::string xAuthority_;
    int majorVersion_ = 0;
    std::optional<std::string> authorityBefore_;
    std::unique_ptr<Process> process_;
};
