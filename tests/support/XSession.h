// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Compositor.h"
#include "Process.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The window managers a private desktop can run, each with a configuration and a theme of its own
// (none of the user's settings reach it), its titles in a face named there, so that its frame is
// the same whichever fonts the machine has besides.
// Bare: the server alone, no window manager ("none").
// Mutter and Kwin are GNOME's and KDE Plasma's, on X11; I3 tiles.
// MutterWayland and KwinWayland are GNOME's and KDE Plasma's Wayland compositors (Compositor),
// whose XWayland is the desktop's X server, managed by the compositor's own X window manager.
enum class WindowManager { Openbox, Xfwm4, Fluxbox, Icewm, Mutter, Kwin, I3, Bare, MutterWayland, KwinWayland };

// "openbox", "xfwm4", "fluxbox", "icewm", "mutter", "kwin", "i3", "none", "mutter-wayland",
// "kwin-wayland".
std::string_view NameOf(WindowManager windowManager);
std::optional<WindowManager> WindowManagerNamed(std::string_view name);
// The one to use where none is named: openbox, unless TROCELO_DESKTOP_WM names another.
WindowManager DefaultWindowManager();

// A private X desktop: an Xvfb server on a display number the server picks itself, and a window
// manager that manages its windows before any program is started on it; or, for a Wayland
// compositor's row, the compositor's XWayland (on the display XWayland picks, with the cookie it
// wants), which the compositor manages. The desktop tests, the start-up benchmark and (through
// with-desktop) the integration tests all run on this one. Everything it started is ended by
// process id when it goes.
//
// XWayland is no Xvfb: on a compositor's row the screen has the one depth and density XWayland
// gives it, its monitors are the compositor's outputs, and the compositor cannot be replaced by
// another window manager. A desktop asked for any of that there is refused (std::invalid_argument).
struct _XDisplay;

class XSession {
public:
    // One monitor of the screen (RandR 1.5): its place on the screen, and whether it is the
    // primary one, whose top-left corner programs take as the origin of their layouts.
    struct Monitor {
        int x = 0, y = 0, width = 0, height = 0;
        bool primary = false;
    };

    struct Options {
        WindowManager windowManager = DefaultWindowManager();
        int width = 1280;
        int height = 1024;
        // Bits per pixel of the screen; 24, or fewer for a display a program cannot draw on
        // (on Xvfb only).
        int depth = 24;
        // The density the screen reports, to the X server and (when not 96) as Xft.dpi (on Xvfb
        // only).
        int dpi = 96;
        // The monitors the screen is split into; none: the whole screen is one (on Xvfb only).
        std::vector<Monitor> monitors;
        // Where the server's and the window manager's output goes (xvfb.log, <manager>.log,
        // session-bus.log, accessibility-bus.log); empty: nowhere.
        std::string logDir;
        // More of the window manager's environment ("NAME=value" each): a test gives it the fonts
        // of another machine (FONTCONFIG_FILE). Not for a compositor's row.
        std::vector<std::string> managerEnvironment;
        // A session bus for the programs, as a user's session has one (DBUS_SESSION_BUS_ADDRESS
        // names it); without it a program that asks for one starts one of its own.
        bool sessionBus = false;
        // With the session bus, the accessibility bus as a desktop starts it at login
        // (at-spi-bus-launcher --launch-immediately, which names it on the root window as
        // AT_SPI_BUS and answers for org.a11y.Bus on the session bus).
        bool accessibilityBus = false;
    };

    explicit XSession(Options options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for DISPLAY.
    const std::string& DisplayName() const { return displayName_; }
    const Options& Settings() const { return options_; }
    // Whether the X server is a compositor's XWayland (no screen of its own: each top-level
    // window holds its contents, which the compositor shows).
    bool OnXWayland() const { return compositor_ != nullptr; }
    // The session bus's address, empty when the desktop has none.
    const std::string& SessionBusAddress() const { return sessionBusAddress_; }

    // Splits the screen into these monitors anew (none: the whole screen is one), as xrandr
    // --setmonitor does, and restarts the window manager, which reads them when it starts. On
    // Xvfb only.
    void SetMonitors(const std::vector<Monitor>& monitors);
    // Ends the window manager at once and starts `windowManager` in its place, which takes the
    // windows already on the screen, as when someone changes window managers while programs run.
    // Between window managers on Xvfb only.
    void ReplaceWindowManager(WindowManager windowManager);

    // The environment a program meets on this desktop, as a user's session gives it: this
    // process's own, less any other display and the platform and scaling overrides, with DISPLAY
    // naming this desktop (and XAUTHORITY XWayland's cookie, DBUS_SESSION_BUS_ADDRESS its session
    // bus, where it has them); then `extra` ("NAME=value" each). On a compositor's row too the
    // program meets an X display alone, as one started for X11 does.
    std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& extra = {}) const;
    // Starts a program on this desktop. Empty paths: the output goes where this process's goes.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                                    const std::string& stdoutPath = "/dev/null",
                                    const std::string& stderrPath = "/dev/null") const;

private:
    void StartServer();
    void StartWindowManager();
    void StartSessionBus();
    void StartAccessibilityBus();
    void ApplyMonitors();
    void WaitUntilManaged(_XDisplay* x);
    std::string LogPath(const std::string& name) const;

    Options options_;
    std::string displayName_;
    // The window manager's home, with its configuration: a folder of its own, gone with it.
    std::string home_;
    std::unique_ptr<Process> server_;
    // In the server's place, on a compositor's row.
    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<Process> windowManager_;
    std::string sessionBusAddress_;
    std::unique_ptr<Process> sessionBus_;
    std::unique_ptr<Process> accessibilityBus_;
    // The monitors set on the screen, by name.
    std::vector<std::string> monitorNames_;
};
