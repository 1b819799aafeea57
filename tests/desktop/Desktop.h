// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "Process.h"
#include "WindowTracker.h"
#include "XErrorGuard.h"
#include "XSession.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Xlib's own names clash with Qt's and ours; the desktop speaks of windows as plain ids.
using XWindowId = unsigned long;
struct _XDisplay;

// What the X server told about the program's top-level windows, in the order it told it. A
// window counts as mapped when it, or the frame the window manager put it in, is mapped. Once a
// program has been launched, only its own windows are reported.
struct WindowEvent {
    enum Kind { Created, Mapped, Unmapped, Destroyed };
    Kind kind;
    XWindowId window;
    std::string name; // the window's name as last known (empty if it never had one)
};

// The window manager's name as a test's case is named after it: letters, digits and underscores
// ("mutter_wayland"), "NoWindowManager" for none.
std::string TestNameOf(WindowManager windowManager);

// A private desktop for one test (see XSession: Xvfb, 1280x1024, 24 bits unless told, on a
// display number the server picks itself, with openbox unless told managing its windows), and a
// connection of our own to it, through which the test looks at windows and pixels and sends input
// with XTEST. The server's and the window manager's logs go to the test's output folder.
class Desktop {
public:
    struct Options {
        // The density the screen reports, to the X server and as Xft.dpi.
        int dpi = 96;
        WindowManager windowManager = DefaultWindowManager();
        int depth = 24;
        // A session bus, and with it the accessibility bus, as a user's desktop has them.
        bool sessionBus = false;
        bool accessibilityBus = false;
        // The screen's size; 1280x1024 unless told.
        int width = ScreenWidth;
        int height = ScreenHeight;
    };

    static constexpr int ScreenWidth = 1280;
    static constexpr int ScreenHeight = 1024;

    explicit Desktop(Options options);
    Desktop() : Desktop(Options{}) {}
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& DisplayName() const { return session_->DisplayName(); }
    WindowManager Manager() const { return session_->Settings().windowManager; }
    QRect Screen() const { return {0, 0, session_->Settings().width, session_->Settings().height}; }
    // The density of fonts programs started from now on read (the Xft.dpi resource; 96: none).
    void SetFontDensity(int dpi);
    // Splits the screen into monitors (none: one), and restarts the window manager to read them.
    void SetMonitors(const std::vector<XSession::Monitor>& monitors) { session_->SetMonitors(monitors); }
    // Puts another window manager in the running one's place (XSession::ReplaceWindowManager).
    void ReplaceWindowManager(WindowManager windowManager) { session_->ReplaceWindowManager(windowManager); }
    // The folder for this test's screenshots and logs (under the build folder).
    const std::string& OutputDir() const { return outputDir_; }

    // Starts the program on this desktop, with its stderr and stdout kept in the output folder.
    std::unique_ptr<Process> Launch(const std::string& program, const std::vector<std::string>& extraEnv = {});
    // Starts it as a launcher that closes the standard streams does, with these variables unset.
    std::unique_ptr<Process> LaunchWithClosedStreams(const std::string& program, const std::vector<std::string>& unset);

    // --- windows -------------------------------------------------------------------------
    // A client window (not the window manager's own) of this name, mapped or not; once a program
    // has been launched, only one of its own.
    std::optional<XWindowId> FindWindow(const std::string& name);
    bool Viewable(XWindowId window);
    std::string Name(XWindowId window);
    // The window's WM_CLASS: its instance name and its class.
    std::pair<std::string, std::string> Class(XWindowId window);
    // The window's client area in screen coordinates.
    QRect ClientRect(XWindowId window);
    // The window's outer bounds in screen coordinates: the window manager's frame around it as a
    // user sees it (the client area grown by _NET_FRAME_EXTENTS, where the window manager sets
    // them; else its frame window), or the window itself where it has none.
    QRect FrameRect(XWindowId window);
    // _NET_FRAME_EXTENTS as left, right, top, bottom, if the window manager set it.
    std::optional<std::vector<long>> FrameExtents(XWindowId window);
    // The names of the atoms in _NET_WM_STATE.
    std::vector<std::string> NetWmState(XWindowId window);
    bool Maximized(XWindowId window);
    // The part of the screen a maximized window takes: the window manager's work area, less
    // what its panels keep (the whole screen where it names none).
    QRect WorkArea();
    // Whether the keyboard's input goes to the window (or to one inside it).
    bool HasKeyboardFocus(XWindowId window);
    // A round trip through the program's event loop: _NET_WM_PING sent to its window, twice, each
    // answered (to the root window) only once the program has handled every event that reached it
    // before. With `between`, the second is sent that long after the first answer, for a program
    // that acts on a timer of its own. False if an answer did not come within `bound`.
    bool Ping(XWindowId window, std::chrono::milliseconds between = std::chrono::milliseconds(0),
              std::chrono::milliseconds bound = std::chrono::seconds(10));

    // --- requests to the window manager, as a pager or a taskbar would send them -----------
    void RequestMaximized(XWindowId window, bool maximized);
    void RequestClose(XWindowId window);
    // Moves the window's frame to `topLeft`, keeping its size (_NET_MOVERESIZE_WINDOW).
    void RequestMove(XWindowId window, QPoint topLeft);

    // --- input through XTEST ---------------------------------------------------------------
    void MoveTo(QPoint point);
    void Click(QPoint point);
    // Presses the left button at `from`, moves to `to` in small steps, as a hand does, and lets
    // go there. With `following`, the hand waits after its first moves, the button held, until
    // that holds (what it drags has begun to follow), as a user watching the screen does: a
    // window manager that is behind with its input loses a drag that is over before it has
    // taken it. Returns whether `following` came to hold (true without one).
    bool Drag(QPoint from, QPoint to, const std::function<bool()>& following = {});
    // Whether some client holds the pointer grabbed, as a window manager does while it moves a
    // window the user drags (most let go once they have dropped it; mutter 48 before its last
    // move).
    bool PointerHeld();
    // A key with modifiers, e.g. "Tab", "Shift+Tab", "Alt+F4", "Alt+f", "F", "space", "Return".
    void Key(const std::string& chord);
    // Presses and lets go of a key by its keycode (whatever the layout makes of it), with
    // modifiers held ("Shift", "Alt", "Ctrl", "Super").
    void KeyByCode(unsigned keycode, const std::vector<std::string>& modifiers = {});
    // Sets the keyboard's layouts as setxkbmap does ("us,ru", variants "" or ",dvorak"...),
    // with layout number `group` active.
    void SetKeyboardLayouts(const std::string& layouts, const std::string& variants, int group);

    // --- pixels ----------------------------------------------------------------------------
    QImage Grab(const QRect& rect);
    QImage Grab() { return Grab(Screen()); }
    // What the X server holds of `window` itself: what it drew, where a compositing window
    // manager keeps a copy of each window and shows it in its own time (what it shows is the
    // screen's Grab); on other desktops, what shows of it. Null if the window is gone.
    QImage GrabWindow(XWindowId window);
    // Saves an image under the output folder as <name>.png; returns the path.
    std::string Save(const QImage& image, const std::string& name);

    // --- the server's reports ----------------------------------------------------------------
    // Reads what the server has sent so far (window creation, mapping, unmapping, destruction).
    void Pump();
    const std::vector<WindowEvent>& Events() const { return events_; }
    // The name a reported window had when it was last seen (windows lose theirs when they go).
    std::string LastKnownName(XWindowId window);

    // Polls `condition` (pumping the server's reports between tries) until it holds or `bound`
    // has passed; returns whether it held.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

private:
    unsigned long Intern(const char* name);
    void SendWmMessage(XWindowId window, const char* type, std::vector<long> data);
    void Handle(const union _XEvent& event);
    std::string& KnownName(XWindowId window);
    XWindowId ClientOfFrame(XWindowId frame) const;
    // A window of some other process than the program launched here.
    bool Foreign(XWindowId window) { return tracker_->Foreign(window); }

    // From the start: the desktop's own start-up reaches the X server too.
    XErrorGuard errors_;
    std::string outputDir_;
    std::unique_ptr<XSession> session_;
    std::unique_ptr<WindowTracker> tracker_;
    _XDisplay* x_ = nullptr; // the tracker's connection
    std::vector<WindowEvent> events_;
    std::vector<std::pair<XWindowId, std::string>> names_;
    std::vector<std::pair<XWindowId, XWindowId>> frames_; // frame, client
};
