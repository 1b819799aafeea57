// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// An xcb reply, freed when it goes.
template <class R>
std::unique_ptr<R, decltype(&std::free)> Reply(R* reply)
{
    return {reply, &std::free};
}

// The window manager hints' atoms and the screens' roots (xcb-ewmh), and the ICCCM's manager
// selection, interned together in one round trip the first time one is needed on a connection
// (Qt opens a new one for each application object).
struct Server {
    xcb_ewmh_connection_t ewmh{};
    xcb_atom_t managerSelection = XCB_ATOM_NONE; // WM_S0
    bool ready = false;

    ~Server() { Forget(); }
    void Forget()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
        ready = false;
    }
};

Server& TheServer()
{
    static Server server;
    return server;
}

// The server's atoms if a window has already needed them on this connection, without a round trip.
Server* Opened()
{
    xcb_connection_t* c = Connection();
    Server& server = TheServer();
    return c && server.ready && server.ewmh.connection == c ? &server : nullptr;
}

Server* Open()
{
    if (Server* opened = Opened())
        return opened;
    xcb_connection_t* c = Connection();
    if (!c)
        return nullptr;
    Server& server = TheServer();
    server.Forget();
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, &server.ewmh);
    const xcb_intern_atom_cookie_t selection = xcb_intern_atom(c, false, 5, "WM_S0");
    server.ready = xcb_ewmh_init_atoms_replies(&server.ewmh, cookies, nullptr) != 0;
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, selection, nullptr), &std::free);
    server.managerSelection = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    return server.ready ? &server : nullptr;
}

// The screen the program's windows are on: the display's first, as Qt opens it.
constexpr int Screen = 0;

std::optional<QMargins> Extents(xcb_ewmh_connection_t* ewmh, xcb_window_t window)
{
    xcb_ewmh_get_extents_reply_t told{};
    if (!xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, window), &told, nullptr))
        return std::nullopt;
    return QMargins(int(told.left), int(told.top), int(told.right), int(told.bottom));
}

// The X server counts the frame in device pixels; the window's geometry in Qt is in logical ones,
// which Qt scales by the window's device pixel ratio.
QMargins Logical(const QMargins& device, const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    const qreal ratio = handle ? handle->devicePixelRatio() : window.devicePixelRatioF();
    if (ratio <= 0 || qFuzzyCompare(ratio, 1.0))
        return device;
    return {qRound(device.left() / ratio), qRound(device.top() / ratio), qRound(device.right() / ratio),
            qRound(device.bottom() / ratio)};
}

// Whether a window manager runs on the display at all.
bool WindowManagerRunning(Server& server)
{
    xcb_ewmh_connection_t* ewmh = &server.ewmh;
    // An EWMH window manager names a window of its own on the root, which names itself again.
    xcb_window_t check = XCB_WINDOW_NONE;
    if (xcb_ewmh_get_supporting_wm_check_reply(
            ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, ewmh->screens[Screen]->root), &check, nullptr)) {
        xcb_window_t self = XCB_WINDOW_NONE;
        if (xcb_ewmh_get_supporting_wm_check_reply(ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, check), &self, nullptr)
            && self == check)
            return true;
    }
    // Any other owns the screen's manager selection.
    xcb_connection_t* c = ewmh->connection;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, server.managerSelection), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Whether the window manager can tell a window's frame before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS among the features it lists in _NET_SUPPORTED).
bool CanTellBeforeMap(Server& server)
{
    xcb_ewmh_connection_t* ewmh = &server.ewmh;
    xcb_ewmh_get_atoms_reply_t supported{};
    if (!xcb_ewmh_get_supported_reply(ewmh, xcb_ewmh_get_supported(ewmh, Screen), &supported, nullptr))
        return false;
    const xcb_atom_t* begin = supported.atoms;
    const xcb_atom_t* end = begin + supported.atoms_len;
    const bool listed = std::find(begin, end, ewmh->_NET_REQUEST_FRAME_EXTENTS) != end;
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return listed;
}

// Asks the window manager for the frame it will put around the unmapped window.
void Ask(Server& server, xcb_window_t window)
{
    xcb_ewmh_connection_t* ewmh = &server.ewmh;
    // The answer is the window's own property; one left from an earlier showing is no answer.
    xcb_delete_property(ewmh->connection, window, ewmh->_NET_FRAME_EXTENTS);
    xcb_ewmh_request_frame_extents(ewmh, Screen, window);
    xcb_flush(ewmh->connection);
}

// The answer to that question, waited for up to `bound`; nothing if none came.
std::optional<QMargins> Answer(Server& server, const QWidget& window, std::chrono::milliseconds bound)
{
    xcb_ewmh_connection_t* ewmh = &server.ewmh;
    const auto id = xcb_window_t(window.internalWinId());
    // Read straight from the server, so that no event is handled before the window is shown.
    const QDeadlineTimer deadline(bound);
    while (true) {
        if (const auto told = Extents(ewmh, id))
            return Logical(*told, window);
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::usleep(200);
    }
}

class Watcher : public QAbstractNativeEventFilter {
public:
    explicit Watcher(std::function<void(QWidget*)> changed) : changed_(std::move(changed)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // Every framed window has needed the atoms before it is shown (FrameAtShow), so until then
        // no frame can have changed. Interning them here would cost a borderless window, whose
        // first properties the window manager sets as it maps it, a round trip before its first
        // paint.
        Server* server = Opened();
        if (!server || notify->atom != server->ewmh._NET_FRAME_EXTENTS)
            return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == notify->window)
                changed_(w);
        return false;
    }

private:
    std::function<void(QWidget*)> changed_;
};

} // namespace

namespace X11Window {

bool Active() { return Connection() != nullptr; }

std::optional<QMargins> Current(const QWidget& window)
{
    const WId id = window.internalWinId();
    if (!id)
        return std::nullopt;
    Server* server = Open();
    if (!server)
        return std::nullopt;
    const auto told = Extents(&server->ewmh, xcb_window_t(id));
    return told ? std::optional(Logical(*told, window)) : std::nullopt;
}

bool WhollyInsideItsFrame(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!c || !id)
        return true;
    auto own = Reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!own)
        return true;
    // Up the window tree to the root, whose edges are the screen's: a window may stand partly off
    // the screen.
    xcb_window_t inner = id;
    for (int level = 0; level < 8; ++level) {
        const auto tree = Reply(xcb_query_tree_reply(c, xcb_query_tree(c, inner), nullptr));
        if (!tree || tree->parent == XCB_NONE || tree->parent == tree->root)
            return true;
        const xcb_window_t holder = tree->parent;
        const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, holder);
        const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, id, holder, 0, 0);
        const auto sized = Reply(xcb_get_geometry_reply(c, size, nullptr));
        const auto placed = Reply(xcb_translate_coordinates_reply(c, place, nullptr));
        if (!sized || !placed)
            return true;
        if (placed->dst_x < 0 || placed->dst_y < 0 || placed->dst_x + own->width > sized->width
            || placed->dst_y + own->height > sized->height)
            return false;
        inner = holder;
    }
    return true;
}

void NoRedrawRequests(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(window.internalWinId());
    Server* server = Open();
    if (!c || !id || !server)
        return;
    const xcb_atom_t protocols = server->ewmh.WM_PROTOCOLS;
    const xcb_atom_t sync = server->ewmh._NET_WM_SYNC_REQUEST;
    const auto told = Reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, id, protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!told || told->format != 32 || told->type != XCB_ATOM_ATOM)
        return;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(told.get()));
    const int count = xcb_get_property_value_length(told.get()) / int(sizeof(xcb_atom_t));
    std::vector<xcb_atom_t> kept(atoms, atoms + count);
    std::erase(kept, sync);
    if (int(kept.size()) == count)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32, uint32_t(kept.size()),
                        kept.data());
}

bool AskBeforeMap(const QWidget& window)
{
    Server* server = Open();
    if (!server || !WindowManagerRunning(*server) || !CanTellBeforeMap(*server))
        return false;
    if (const auto id = xcb_window_t(window.internalWinId()))
        Ask(*server, id);
    return true;
}

WindowPlacement::FrameAtShow FrameAtShow(const QWidget& window, bool& asked, QMargins& frame,
                                         std::chrono::milliseconds bound)
{
    using enum WindowPlacement::FrameAtShow;
    Server* server = Open();
    if (!server || !WindowManagerRunning(*server))
        return None;
    const auto id = xcb_window_t(window.internalWinId());
    if (!asked && CanTellBeforeMap(*server)) {
        if (id)
            Ask(*server, id);
        asked = true;
    }
    if (asked) {
        asked = false;
        // A window manager answers within milliseconds; one that lists the request but does not
        // answer it (fluxbox 1.3) is treated as one that cannot tell.
        if (id) {
            if (const auto told = Answer(*server, window, bound)) {
                frame = *told;
                return Told;
            }
        }
    }
    return Unknown;
}

void Watch(std::function<void(QWidget*)> changed)
{
    static Watcher* watcher = nullptr;
    if (watcher || !Connection())
        return;
    watcher = new Watcher(std::move(changed));
    qApp->installNativeEventFilter(watcher);
}

} // namespace X11Window
