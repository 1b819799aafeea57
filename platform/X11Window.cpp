// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

// A reply that xcb allocated, freed with it.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Owns an xcb reply.
template <class R>
Reply<R> Owned(R* reply)
{
    return {reply, &std::free};
}

// The window manager hints' atoms and the screens' roots (xcb-ewmh), and the ICCCM's manager
// selection, interned together in one round trip the first time one is needed on a connection
// (Qt opens a new one for each application object).
struct Server {
    xcb_ewmh_connection_t ewmh{};
    xcb_atom_t managerSelection = XCB_ATOM_NONE; // WM_S0
    // The never-mapped window the frame question is asked about before the program has a framed
    // window of its own (AskFrameForStandIn); the server destroys it with the connection.
    xcb_window_t standIn = XCB_WINDOW_NONE;
    bool ready = false;

    ~Server() { Forget(); }
    void Forget()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
        ready = false;
        standIn = XCB_WINDOW_NONE;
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
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, selection, nullptr), &std::free);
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

// The window an EWMH window manager names on the root as its own, if that window names itself
// again (a window manager that has gone leaves the root's property naming a window that is no
// more), and the name it gives itself there.
std::optional<X11Window::Manager> CheckWindow(xcb_ewmh_connection_t* ewmh)
{
    xcb_generic_error_t* error = nullptr;
    xcb_window_t check = XCB_WINDOW_NONE;
    const bool named = xcb_ewmh_get_supporting_wm_check_reply(
        ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, ewmh->screens[Screen]->root), &check, &error);
    std::free(error);
    if (!named || check == XCB_WINDOW_NONE)
        return std::nullopt;
    // Both asked at once: one round trip.
    const auto selfCookie = xcb_ewmh_get_supporting_wm_check(ewmh, check);
    const auto nameCookie = xcb_ewmh_get_wm_name(ewmh, check);
    xcb_window_t self = XCB_WINDOW_NONE;
    error = nullptr;
    const bool itself = xcb_ewmh_get_supporting_wm_check_reply(ewmh, selfCookie, &self, &error) && self == check;
    std::free(error);
    error = nullptr;
    xcb_ewmh_get_utf8_strings_reply_t name{};
    QString told;
    if (xcb_ewmh_get_wm_name_reply(ewmh, nameCookie, &name, &error)) {
        told = QString::fromUtf8(name.strings, qsizetype(name.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    }
    std::free(error);
    if (!itself)
        return std::nullopt;
    return X11Window::Manager{quint32(check), told};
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
        // Every framed window has needed the atoms before it is shown (WindowFrame::BeforeMap), so
        // until then no frame can have changed. Interning them here would cost a borderless
        // window, whose first properties the window manager sets as it maps it, a round trip
        // before its first paint.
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

std::optional<Manager> ScreenManager()
{
    Server* server = Open();
    if (!server)
        return std::nullopt;
    if (auto manager = CheckWindow(&server->ewmh))
        return manager;
    // Any other owns the screen's manager selection.
    xcb_connection_t* c = server->ewmh.connection;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, server->managerSelection), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    return Manager{quint32(owner->owner), {}};
}

bool TellsFrameBeforeMap()
{
    Server* server = Open();
    if (!server)
        return false;
    xcb_ewmh_connection_t* ewmh = &server->ewmh;
    xcb_ewmh_get_atoms_reply_t supported{};
    if (!xcb_ewmh_get_supported_reply(ewmh, xcb_ewmh_get_supported(ewmh, Screen), &supported, nullptr))
        return false;
    const xcb_atom_t* begin = supported.atoms;
    const xcb_atom_t* end = begin + supported.atoms_len;
    const bool listed = std::find(begin, end, ewmh->_NET_REQUEST_FRAME_EXTENTS) != end;
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    return listed;
}

void AskFrame(const QWidget& window)
{
    const auto id = xcb_window_t(window.internalWinId());
    Server* server = id ? Open() : nullptr;
    if (!server)
        return;
    xcb_ewmh_connection_t* ewmh = &server->ewmh;
    // The answer is the window's own property; one left from an earlier showing is no answer.
    xcb_delete_property(ewmh->connection, id, ewmh->_NET_FRAME_EXTENTS);
    xcb_ewmh_request_frame_extents(ewmh, Screen, id);
    xcb_flush(ewmh->connection);
}

std::optional<QMargins> Frame(const QWidget& window)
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

void AskFrameForStandIn()
{
    Server* server = Open();
    if (!server)
        return;
    xcb_ewmh_connection_t* ewmh = &server->ewmh;
    xcb_connection_t* c = ewmh->connection;
    if (server->standIn == XCB_WINDOW_NONE) {
        // A plain top-level window as a framed window of the program's is, save its contents: of
        // the normal type, selecting no events (the answer is read, not heard).
        const xcb_window_t id = xcb_generate_id(c);
        const xcb_screen_t* screen = ewmh->screens[Screen];
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_ewmh_set_wm_window_type(ewmh, id, 1, &ewmh->_NET_WM_WINDOW_TYPE_NORMAL);
        server->standIn = id;
    }
    xcb_delete_property(c, server->standIn, ewmh->_NET_FRAME_EXTENTS);
    xcb_ewmh_request_frame_extents(ewmh, Screen, server->standIn);
    xcb_flush(c);
}

bool StandInFrameTold()
{
    Server* server = Opened();
    return server && server->standIn != XCB_WINDOW_NONE && Extents(&server->ewmh, server->standIn).has_value();
}

bool WhollyShownInItsFrame(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!c || !id)
        return true;
    const xcb_get_window_attributes_cookie_t state = xcb_get_window_attributes(c, id);
    const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(c, id);
    const auto attributes = Owned(xcb_get_window_attributes_reply(c, state, nullptr));
    auto own = Owned(xcb_get_geometry_reply(c, geometry, nullptr));
    if (!attributes || !own)
        return true;
    // Viewable: the window and every window that holds it are mapped.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // Up the window tree to the root, whose edges are the screen's: a window may stand partly off
    // the screen.
    xcb_window_t inner = id;
    for (int level = 0; level < 8; ++level) {
        const auto tree = Owned(xcb_query_tree_reply(c, xcb_query_tree(c, inner), nullptr));
        if (!tree || tree->parent == XCB_NONE || tree->parent == tree->root)
            return true;
        const xcb_window_t holder = tree->parent;
        const xcb_get_geometry_cookie_t size = xcb_get_geometry(c, holder);
        const xcb_translate_coordinates_cookie_t place = xcb_translate_coordinates(c, id, holder, 0, 0);
        const auto sized = Owned(xcb_get_geometry_reply(c, size, nullptr));
        const auto placed = Owned(xcb_translate_coordinates_reply(c, place, nullptr));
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
    const auto told = Owned(xcb_get_property_reply(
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

void Watch(std::function<void(QWidget*)> changed)
{
    static Watcher* watcher = nullptr;
    if (watcher || !Connection())
        return;
    watcher = new Watcher(std::move(changed));
    qApp->installNativeEventFilter(watcher);
}

} // namespace X11Window
