/*
 * Asks the X window manager, through the xcb connection Qt already uses, about the program's
 * windows: owner, stacking order, the active window, and whether a window is managed or bypasses
 * the manager. Every query reads a property the manager keeps, and each function answers false or
 * 0 when no X connection is found. The two waiting functions use one hidden probe window, made
 * once per connection. `sync` returns once the manager has answered a frame-extents request for
 * the probe. `handled` returns once a marker message sent to the probe has come back through Qt's
 * native event filter, so X events sent before it have reached the program.
 */
#include "windowmanager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace wm {
namespace {

// Null when Qt runs on another platform than xcb, which makes every query below fail soft.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Takes the root of the first screen in the setup list.
xcb_window_t root(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// With only_if_exists 0 the server creates the atom when it is new; a failed reply gives
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property; empty when the window has none.
QList<quint32> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // The length is counted in 4-byte units, so at most 4096 values (16384 bytes) are read and a
    // longer property is cut there.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 4096), nullptr),
        &std::free);
    QList<quint32> out;
    // A missing property comes back with format 0, so it falls here too, as do 8- and 16-bit
    // properties.
    if (!r || r->format != 32)
        return out;
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    // The value length is in bytes, hence the division: 8 bytes give 2 values.
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
        out << v[i];
    return out;
}

// A window of our own that is never shown, made once per connection: the manager answers questions about it, and
// an event sent to it comes to us.
xcb_window_t probe(xcb_connection_t* c) {
    // Kept across calls so `sync` and `handled` share one window; a different connection gets a
    // window of its own.
    static xcb_connection_t* madeOn = nullptr;
    static xcb_window_t window = 0;
    if (madeOn != c) {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root(c), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        madeOn = c;
    }
    return window;
}

// Watches the program's X events for one client message: its type and its number.
class Marker : public QAbstractNativeEventFilter {
public:
    Marker(xcb_atom_t type, quint32 number) : m_type(type), m_number(number) {}
    bool seen() const { return m_seen; }
    // Returning true swallows the matching marker so Qt never handles it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        // The high bit flags events delivered by SendEvent; the marker is one of them, so it is
        // masked off before comparing.
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        // The number ties the marker to one `handled` call, so a late marker from an earlier call
        // that timed out is passed over.
        if (m->type != m_type || m->data.data32[0] != m_number)
            return false;
        m_seen = true;
        return true;
    }

private:
    xcb_atom_t m_type;
    quint32 m_number;
    bool m_seen = false;
};

} // namespace

bool onX() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && connection();
}

quint32 xWindow(const QWidget* window) {
    // 0 for a null widget or one without a native window yet.
    return window && window->windowHandle() ? quint32(window->windowHandle()->winId()) : 0;
}

quint32 ownerOf(const QWidget* window) {
    xcb_connection_t* c = connection();
    const QList<quint32> v = c ? values(c, xWindow(window), XCB_ATOM_WM_TRANSIENT_FOR) : QList<quint32>();
    // `value(0)` gives 0 when WM_TRANSIENT_FOR is absent, so "no owner" reads as 0.
    return v.value(0);
}

bool sync() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // The manager writes the frame extents the probe asks for.
    const xcb_window_t probe = wm::probe(c);
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // Deleted first, so that its reappearance can only be the answer to this request.
    xcb_delete_property(c, probe, extents);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = probe;
    ask.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const auto send = [&] {
        // Client messages for the manager go to the root with both substructure masks, which the
        // manager selects on the root.
        xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
    };
    send();
    // A hang guard only. The question is asked again now and then: the answer is the same, and a manager still
    // settling in may pass over the first asking.
    const QDeadlineTimer guard(120000);
    // Each round spends up to 20 ms on events and sleeps 5 ms, so round 200 (about 5 s) asks
    // again.
    for (int round = 1; values(c, probe, extents).isEmpty(); ++round) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (round % 200 == 0)
            send();
    }
    QCoreApplication::processEvents();
    return true;
}

bool handled() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // Rises with each call and is never reset, giving every marker a fresh number.
    static quint32 sent = 0;
    Marker marker(atom(c, "_VORDA_TEST_MARKER"), ++sent);
    QCoreApplication::instance()->installNativeEventFilter(&marker);
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = probe(c);
    mark.type = atom(c, "_VORDA_TEST_MARKER");
    mark.data.data32[0] = sent;
    // No event mask: the event goes to the client that made the window, the program itself.
    xcb_send_event(c, 0, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
    xcb_flush(c);
    const QDeadlineTimer guard(120000); // a hang guard only
    while (!marker.seen() && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!marker.seen())
            QThread::msleep(1);
    }
    // The filter must go before `marker`, a local, is destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(&marker);
    if (!marker.seen())
        return false;
    // What the window system events posted (a layout, a painting) runs before the answer.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

bool bypasses(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !xWindow(window))
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xWindow(window)), nullptr), &std::free);
    return a && a->override_redirect;
}

bool manages(const QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return false;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
    // Managed means listed by the manager, given four frame extents (left, right, top, bottom),
    // and reparented into a frame rather than sitting directly under the root.
    if (!values(c, root(c), atom(c, "_NET_CLIENT_LIST")).contains(w) ||
        values(c, w, atom(c, "_NET_FRAME_EXTENTS")).size() != 4)
        return false;
    return tree && tree->parent != tree->root && tree->parent != XCB_WINDOW_NONE;
}

bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const QList<quint32> order = values(c, root(c), atom(c, "_NET_CLIENT_LIST_STACKING")); // bottom to top
    const qsizetype u = order.indexOf(xWindow(upper)), l = order.indexOf(xWindow(lower));
    // Stacking list [a, b, c] with upper c and lower a gives 2 > 0, true; a window missing from
    // the list gives -1, false.
    return u >= 0 && l >= 0 && u > l;
}

quint32 activeWindow() {
    xcb_connection_t* c = connection();
    const QList<quint32> active = c ? values(c, root(c), atom(c, "_NET_ACTIVE_WINDOW")) : QList<quint32>();
    // 0 when the root has no active-window property or there is no X connection.
    return active.isEmpty() ? 0 : active.first();
}

// Takes the upper window as a raw X id, as reported by another process, rather than a widget.
bool stackedAbove(quint32 upper, const QWidget* lower) {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const QList<quint32> order = values(c, root(c), atom(c, "_NET_CLIENT_LIST_STACKING")); // bottom to top
    const qsizetype u = order.indexOf(upper), l = order.indexOf(xWindow(lower));
    return u >= 0 && l >= 0 && u > l;
}

} // namespace wm
