// SPDX-FileCopyrightText: 2026 Trocelo em vandrim developers
//
// SPDX-License-Identifier: MIT

#include "FrameExtents.h"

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
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The atoms this unit speaks of, interned together in one round trip the first time one is needed.
constexpr const char* AtomNames[] = {"_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
                                     "_NET_REQUEST_FRAME_EXTENTS", "WM_S0"};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    if (known.empty()) {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const char* n : AtomNames)
            cookies.push_back(xcb_intern_atom(c, false, uint16_t(std::strlen(n)), n));
        for (size_t i = 0; i < cookies.size(); ++i) {
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(c, cookies[i], nullptr), &std::free);
            if (reply)
                known.emplace(AtomNames[i], reply->atom);
        }
    }
    const auto it = known.find(name);
    return it == known.end() ? xcb_atom_t(XCB_ATOM_NONE) : it->second;
}

// A property of 32-bit items of one type; nothing if the window lacks it or holds another type.
std::optional<std::vector<quint32>> Property(xcb_connection_t* c, xcb_window_t window, const char* name,
                                             xcb_atom_t type, uint32_t maxItems)
{
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, Atom(c, name), type, 0, maxItems), nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto* items = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<QMargins> Extents(xcb_connection_t* c, xcb_window_t window)
{
    const auto v = Property(c, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    if (!v || v->size() != 4)
        return std::nullopt;
    // left, right, top, bottom
    return QMargins(int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3]));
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
        xcb_connection_t* c = Connection();
        if (!c || notify->atom != Atom(c, "_NET_FRAME_EXTENTS"))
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

namespace FrameExtents {

std::optional<QMargins> Current(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    const WId id = window.internalWinId();
    if (!c || !id)
        return std::nullopt;
    const auto told = Extents(c, xcb_window_t(id));
    return told ? std::optional(Logical(*told, window)) : std::nullopt;
}

bool WindowManagerRunning()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    // An EWMH window manager names a window of its own on the root, which names itself again.
    if (const auto check = Property(c, Root(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1); check && !check->empty()) {
        const auto self = Property(c, (*check)[0], "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
        if (self && !self->empty() && (*self)[0] == (*check)[0])
            return true;
    }
    // Any other owns the screen's manager selection.
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, "WM_S0")), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool CanTellBeforeMap()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const auto supported = Property(c, Root(c), "_NET_SUPPORTED", XCB_ATOM_ATOM, 4096);
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    return supported && std::find(supported->begin(), supported->end(), request) != supported->end();
}

void AskBeforeMap(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!c || !id)
        return;
    // The answer is the window's own property; one left from an earlier showing is no answer.
    xcb_delete_property(c, id, Atom(c, "_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, false, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
}

std::optional<QMargins> AnswerBeforeMap(const QWidget& window, std::chrono::milliseconds bound)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!c || !id)
        return std::nullopt;
    // Read straight from the server, so that no event is handled before the window is shown.
    const QDeadlineTimer deadline(bound);
    while (true) {
        if (const auto told = Extents(c, id))
            return Logical(*told, window);
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::usleep(200);
    }
}

void Watch(std::function<void(QWidget*)> changed)
{
    static Watcher* watcher = nullptr;
    if (watcher || !Connection())
        return;
    watcher = new Watcher(std::move(changed));
    qApp->installNativeEventFilter(watcher);
}

} // namespace FrameExtents
