// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "Desktop.h"
#include "XErrorGuard.h"
#include "XConnection.h"
#include "XGrab.h"
#include "XProperty.h"
#include "XTree.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <sys/wait.h>

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::string TestOutputDir(WindowManager windowManager)
{
    std::string name = "desktop";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // A run under another window manager keeps its screenshots beside openbox's.
    if (windowManager != WindowManager::Openbox)
        name += "@" + std::string(NameOf(windowManager));
    const std::string dir = std::string(DESKTOP_OUTPUT_DIR) + "/" + name;
    // Each run leaves only its own screenshots and logs.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

std::string TestNameOf(WindowManager windowManager)
{
    std::string name(NameOf(windowManager));
    if (name == "none")
        return "NoWindowManager";
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

Desktop::Desktop(Options options)
{
    outputDir_ = TestOutputDir(options.windowManager);
    XSession::Options session;
    session.windowManager = options.windowManager;
    session.width = options.width;
    session.height = options.height;
    session.depth = options.depth;
    session.dpi = options.dpi;
    session.logDir = outputDir_;
    session.sessionBus = options.sessionBus;
    session.accessibilityBus = options.accessibilityBus;
    session_ = std::make_unique<XSession>(session);
    tracker_ = std::make_unique<WindowTracker>(DisplayName());
    x_ = tracker_->Display();
}

Desktop::~Desktop() = default;

std::unique_ptr<Process> Desktop::Launch(const std::string& program, const std::vector<std::string>& extraEnv)
{
    auto process = session_->Launch({program}, extraEnv, outputDir_ + "/trocelo.stdout", outputDir_ + "/trocelo.stderr");
    tracker_->Follow(process->Pid());
    return process;
}

std::unique_ptr<Process> Desktop::LaunchWithClosedStreams(const std::string& program, const std::vector<std::string>& unset)
{
    Process::Options o;
    o.argv = {program};
    o.env = session_->ProgramEnvironment();
    std::erase_if(o.env, [&](const std::string& e) {
        return std::any_of(unset.begin(), unset.end(), [&](const std::string& name) { return e.starts_with(name + "="); });
    });
    o.closeStandardStreams = true;
    auto process = std::make_unique<Process>(o);
    tracker_->Follow(process->Pid());
    return process;
}

unsigned long Desktop::Intern(const char* name) { return XInternAtom(x_, name, False); }

void Desktop::SetFontDensity(int dpi)
{
    if (dpi == 96) {
        XDeleteProperty(x_, DefaultRootWindow(x_), XA_RESOURCE_MANAGER);
    } else {
        const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        XChangeProperty(x_, DefaultRootWindow(x_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    }
    XSync(x_, False);
}

// --- windows ------------------------------------------------------------------------------

std::pair<std::string, std::string> Desktop::Class(XWindowId window) { return XProperty::Class(x_, window); }

std::string Desktop::Name(XWindowId window)
{
    std::string name = XProperty::Text(x_, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING")).value_or("");
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(x_, window, &plain) && plain) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

std::optional<XWindowId> Desktop::FindWindow(const std::string& name)
{
    // Top-level clients are children of the root, or lie inside a frame that is one: directly
    // (openbox, xfwm4, fluxbox) or inside a window of the frame's own (icewm).
    for (XWindowId w : XTree::Descendants(x_, DefaultRootWindow(x_), 3))
        if (Name(w) == name && !Foreign(w))
            return w;
    return std::nullopt;
}

bool Desktop::Viewable(XWindowId window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x_, window, &a) && a.map_state == IsViewable;
}

QRect Desktop::ClientRect(XWindowId window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x_, window, &a))
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

QRect Desktop::FrameRect(XWindowId window)
{
    // The window manager moves the frame, the window in it and the extents in requests of its
    // own: the server is held while they are read, so that they are of one moment.
    XGrabServer(x_);
    const QRect frame = [&]() -> QRect {
        const auto top = XTree::TopLevel(x_, window);
        if (!top)
            return {};
        // The frame a user sees: where the window manager says how wide the frame it drew is,
        // the client area grown by that. Its frame window may be larger than what it draws:
        // mutter's carries invisible borders to grab for a resize, beyond the visible frame.
        // Only for a window in a frame: a window manager that has gone leaves its extents behind.
        if (*top != window)
            if (const auto extents = FrameExtents(window)) {
                const QRect client = ClientRect(window);
                if (client.isValid())
                    return client.adjusted(-int((*extents)[0]), -int((*extents)[2]), int((*extents)[1]),
                                           int((*extents)[3]));
            }
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(x_, *top, &root, &x, &y, &w, &h, &border, &depth))
            return {};
        return QRect(x, y, int(w + 2 * border), int(h + 2 * border));
    }();
    XUngrabServer(x_);
    XFlush(x_);
    return frame;
}

std::optional<std::vector<long>> Desktop::FrameExtents(XWindowId window)
{
    const auto items = XProperty::Items(x_, window, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (!items || items->size() != 4)
        return std::nullopt;
    return std::vector<long>(items->begin(), items->end());
}

std::vector<std::string> Desktop::NetWmState(XWindowId window)
{
    std::vector<std::string> names;
    for (const unsigned long atom : XProperty::Items(x_, window, Intern("_NET_WM_STATE"), XA_ATOM).value_or(std::vector<unsigned long>{}))
        if (char* n = XGetAtomName(x_, atom)) {
            names.emplace_back(n);
            XFree(n);
        }
    return names;
}

bool Desktop::Maximized(XWindowId window)
{
    const auto s = NetWmState(window);
    auto has = [&](const char* n) { return std::find(s.begin(), s.end(), n) != s.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool Desktop::HasKeyboardFocus(XWindowId window)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_, &focus, &revert);
    return focus && focus != PointerRoot && focus != DefaultRootWindow(x_) && XTree::Inside(x_, focus, window);
}

// --- requests to the window manager --------------------------------------------------------

void Desktop::SendWmMessage(XWindowId window, const char* type, std::vector<long> data)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = Intern(type);
    e.xclient.format = 32;
    for (size_t i = 0; i < data.size() && i < 5; ++i)
        e.xclient.data.l[i] = data[i];
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(x_, False);
}

void Desktop::RequestMaximized(XWindowId window, bool maximized)
{
    // Source indication 2: a pager, that is the user through the desktop, not the program.
    SendWmMessage(window, "_NET_WM_STATE",
                  {maximized ? 1 : 0, long(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
                   long(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")), 2});
}

void Desktop::RequestMove(XWindowId window, QPoint topLeft)
{
    // North-west gravity, x and y given, source a pager.
    SendWmMessage(window, "_NET_MOVERESIZE_WINDOW", {1 | (1 << 8) | (1 << 9) | (2 << 12), topLeft.x(), topLeft.y(), 0, 0});
}

QRect Desktop::WorkArea()
{
    const auto area = XProperty::Items(x_, DefaultRootWindow(x_), Intern("_NET_WORKAREA"), XA_CARDINAL);
    if (!area || area->size() < 4)
        return Screen();
    return QRect(int((*area)[0]), int((*area)[1]), int((*area)[2]), int((*area)[3]));
}

void Desktop::RequestClose(XWindowId window) { SendWmMessage(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2}); }

// --- input --------------------------------------------------------------------------------

void Desktop::MoveTo(QPoint point)
{
    XTestFakeMotionEvent(x_, -1, point.x(), point.y(), CurrentTime);
    XSync(x_, False);
}

void Desktop::Click(QPoint point)
{
    MoveTo(point);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
}

bool Desktop::Drag(QPoint from, QPoint to, const std::function<bool()>& following)
{
    bool followed = !following;
    MoveTo(from);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XSync(x_, False);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        MoveTo(from + (to - from) * i / steps);
        std::this_thread::sleep_for(10ms);
        // Two moves: some window managers start a move at the first and follow from the next.
        if (i == 2 && following)
            followed = WaitUntil(following, 10s);
    }
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
    return followed;
}

bool Desktop::PointerHeld()
{
    // Only one client can hold the pointer: a grab of our own fails while another holds it.
    const int status = XGrabPointer(x_, DefaultRootWindow(x_), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime);
    if (status == GrabSuccess) {
        XUngrabPointer(x_, CurrentTime);
        XSync(x_, False);
        return false;
    }
    return status == AlreadyGrabbed || status == GrabFrozen;
}

void Desktop::Key(const std::string& chord)
{
    std::vector<std::string> modifiers;
    std::stringstream in(chord);
    for (std::string p; std::getline(in, p, '+');)
        modifiers.push_back(p.empty() ? "plus" : p);
    const std::string keyName = modifiers.back();
    modifiers.pop_back();

    const KeySym sym = XStringToKeysym(keyName.c_str());
    const KeyCode code = XKeysymToKeycode(x_, sym);
    if (sym == NoSymbol || code == 0)
        throw std::invalid_argument("no key for " + keyName);
    // A keysym on the shifted level of its key (an upper-case letter) is typed with Shift.
    if (XkbKeycodeToKeysym(x_, code, 0, 0) != sym && XkbKeycodeToKeysym(x_, code, 0, 1) == sym)
        modifiers.push_back("Shift");
    KeyByCode(code, modifiers);
}

void Desktop::KeyByCode(unsigned keycode, const std::vector<std::string>& modifiers)
{
    std::vector<KeyCode> held;
    for (const auto& m : modifiers) {
        const char* sym = m == "Shift" ? "Shift_L" : m == "Alt" ? "Alt_L" : m == "Ctrl" ? "Control_L"
                        : m == "Super" ? "Super_L" : nullptr;
        if (!sym)
            throw std::invalid_argument("unknown modifier " + m);
        held.push_back(XKeysymToKeycode(x_, XStringToKeysym(sym)));
    }
    for (KeyCode m : held)
        XTestFakeKeyEvent(x_, m, True, CurrentTime);
    XTestFakeKeyEvent(x_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(x_, keycode, False, CurrentTime);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        XTestFakeKeyEvent(x_, *m, False, CurrentTime);
    XSync(x_, False);
}

void Desktop::SetKeyboardLayouts(const std::string& layouts, const std::string& variants, int group)
{
    auto setxkbmap = session_->Launch({"setxkbmap", "-layout", layouts, "-variant", variants}, {},
                                      outputDir_ + "/setxkbmap.stdout", outputDir_ + "/setxkbmap.stderr");
    const auto status = setxkbmap->Wait(std::chrono::seconds(30));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        throw std::runtime_error("setxkbmap -layout " + layouts + " -variant " + variants + " failed");
    XkbLockGroup(x_, XkbUseCoreKbd, unsigned(group));
    XSync(x_, False);
}

// --- pixels -------------------------------------------------------------------------------

QImage Desktop::Grab(const QRect& wanted)
{
    const QRect rect = wanted.intersected(Screen());
    if (rect.isEmpty())
        return {};
    if (!session_->OnXWayland()) {
        XImage* xi = XGetImage(x_, DefaultRootWindow(x_), rect.x(), rect.y(), unsigned(rect.width()),
                               unsigned(rect.height()), AllPlanes, ZPixmap);
        return xi ? XGrab::ToImage(xi) : QImage();
    }
    // XWayland has no screen of its own to read: each top-level window holds its own contents,
    // and the compositor shows them, in their stacking order, over its background. The screen is
    // put together as it does, over black.
    QImage screen(rect.size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    const XErrorGuard guard; // windows come and go while they are read
    XGrabServer(x_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) {
        QPainter painter(&screen);
        for (unsigned i = 0; i < count; ++i) { // bottom to top
            XWindowAttributes a{};
            if (!XGetWindowAttributes(x_, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
                continue;
            const QPoint corner(a.x + a.border_width, a.y + a.border_width);
            const QRect onScreen = QRect(corner, QSize(a.width, a.height)).intersected(rect);
            if (onScreen.isEmpty())
                continue;
            const QPoint inWindow = onScreen.topLeft() - corner;
            if (XImage* xi = XGetImage(x_, children[i], inWindow.x(), inWindow.y(), unsigned(onScreen.width()),
                                       unsigned(onScreen.height()), AllPlanes, ZPixmap))
                painter.drawImage(onScreen.topLeft() - rect.topLeft(), XGrab::ToImage(xi));
        }
        XFree(children);
    }
    XUngrabServer(x_);
    XSync(x_, False);
    return screen;
}

QImage Desktop::GrabWindow(XWindowId window)
{
    const XErrorGuard guard;
    return XGrab::Window(x_, window);
}

std::string Desktop::Save(const QImage& image, const std::string& name)
{
    const std::string path = outputDir_ + "/" + name + ".png";
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

// --- the server's reports -------------------------------------------------------------------

std::string Desktop::LastKnownName(XWindowId window) { return KnownName(window); }

std::string& Desktop::KnownName(XWindowId window)
{
    for (auto& [w, n] : names_)
        if (w == window)
            return n;
    names_.emplace_back(window, std::string());
    return names_.back().second;
}

XWindowId Desktop::ClientOfFrame(XWindowId frame) const
{
    for (const auto& [f, client] : frames_)
        if (f == frame)
            return client;
    return 0;
}

void Desktop::Pump()
{
    tracker_->Pump([this](const XEvent& e) { Handle(e); });
}

void Desktop::Handle(const XEvent& e)
{
    const ::Window root = DefaultRootWindow(x_);
    switch (e.type) {
    case CreateNotify:
        if (tracker_->TopLevelCreated(e) && !Foreign(e.xcreatewindow.window)) {
            // Its renaming reaches us too.
            tracker_->Watch(e.xcreatewindow.window, PropertyChangeMask);
            KnownName(e.xcreatewindow.window) = Name(e.xcreatewindow.window);
            events_.push_back({WindowEvent::Created, e.xcreatewindow.window, KnownName(e.xcreatewindow.window)});
        }
        break;
    case PropertyNotify:
        if (e.xproperty.atom == XA_WM_NAME || e.xproperty.atom == Intern("_NET_WM_NAME"))
            if (const std::string n = Name(e.xproperty.window); !n.empty())
                KnownName(e.xproperty.window) = n;
        break;
    case ReparentNotify:
        // The window manager puts a client into a frame of its own: from then on the frame's
        // mapping is the client's showing (its own map may come before we watch it).
        if (e.xreparent.event == root && e.xreparent.parent != root && !Foreign(e.xreparent.window)) {
            tracker_->Watch(e.xreparent.window, PropertyChangeMask);
            frames_.emplace_back(e.xreparent.parent, e.xreparent.window);
        }
        break;
    // Only reports about the watched windows themselves, not the copies their new parents get,
    // and the root's about the frames.
    case MapNotify:
        if (const XWindowId frame = tracker_->RootNotice(e)) {
            if (const XWindowId client = ClientOfFrame(frame))
                events_.push_back({WindowEvent::Mapped, client, KnownName(client)});
        } else if (const XWindowId window = WindowTracker::OwnNotice(e)) {
            auto& name = KnownName(window);
            if (name.empty())
                name = Name(window);
            events_.push_back({WindowEvent::Mapped, window, name});
        }
        break;
    case UnmapNotify:
        if (const XWindowId frame = tracker_->RootNotice(e)) {
            if (const XWindowId client = ClientOfFrame(frame))
                events_.push_back({WindowEvent::Unmapped, client, KnownName(client)});
        } else if (const XWindowId window = WindowTracker::OwnNotice(e))
            events_.push_back({WindowEvent::Unmapped, window, KnownName(window)});
        break;
    case DestroyNotify:
        if (const XWindowId window = WindowTracker::OwnNotice(e))
            events_.push_back({WindowEvent::Destroyed, window, KnownName(window)});
        break;
    default:
        break;
    }
}


bool Desktop::Ping(XWindowId window, std::chrono::milliseconds between, std::chrono::milliseconds bound)
{
    const XConnection connection(DisplayName());
    Display* x = connection;
    const ::Window root = DefaultRootWindow(x);
    // Qt sends its answer to the root window for the clients that select its structure's notices
    // (and to the window manager, which redirects its children).
    XSelectInput(x, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    const auto end = std::chrono::steady_clock::now() + bound;
    // Each ping carries its own number in the timestamp's place, so that only its own answer counts.
    for (long number = 1; number <= 2; ++number) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping);
        e.xclient.data.l[1] = number;
        e.xclient.data.l[2] = long(window);
        XSendEvent(x, window, False, NoEventMask, &e);
        XFlush(x);
        for (bool answered = false; !answered;) {
            if (!AwaitEvent(x, end))
                return false;
            while (!answered && XPending(x) > 0) {
                XEvent reply;
                XNextEvent(x, &reply);
                answered = reply.type == ClientMessage && reply.xclient.message_type == protocols
                           && Atom(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == number
                           && ::Window(reply.xclient.data.l[2]) == window;
            }
        }
        // The program's own clock between the two answers (a timer it runs, due `between` after
        // what it last handled): the second ping is answered only by a loop that ran after it.
        for (const auto due = std::chrono::steady_clock::now() + between; number == 1 && AwaitEvent(x, due);)
            while (XPending(x) > 0) {
                XEvent ignored;
                XNextEvent(x, &ignored);
            }
    }
    return true;
}

bool Desktop::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(15ms);
    }
}
