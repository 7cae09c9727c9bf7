/*
 * Works out, on X11, the frame the window manager will draw around a top-level window, before that
 * window is shown. expected() looks up the two frame atoms and checks that the root window lists
 * the request atom in _NET_SUPPORTED. It returns _NET_FRAME_EXTENTS at once if the window already
 * has it. Otherwise it sends _NET_REQUEST_FRAME_EXTENTS to the root window and polls the property
 * until an answer comes or kAnswerWait runs out. Each helper makes one blocking round trip to the
 * server and frees its reply through Owned.
 */
#include "WindowFrame.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace WindowFrame {

namespace {

// A window manager answers in well under a millisecond; a busy machine gets
// this long before the window is shown without it.
constexpr int kAnswerWait = 50; // ms

// xcb hands back replies the caller must free with free(); tying that to scope frees the reply on
// every early return.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 is only_if_exists off, so the server creates the atom if needed. A null reply gives
    // XCB_ATOM_NONE, which expected() takes as "not supported".
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool supported(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t feature)
{
    // Reads up to 4096 32-bit items of the list. A missing list, or one of the wrong type or
    // format, counts as unsupported.
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"),
                                                XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 48 bytes give 12 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

std::optional<QMargins> extents(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // Anything but exactly four 32-bit cardinals (16 bytes), including a property not yet set,
    // gives nullopt, so the polling loop keeps trying.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    constexpr uint32_t kWidest = 1000; // more is not a frame but a broken answer
    if (std::any_of(v, v + 4, [](uint32_t side) { return side > kWidest; }))
        return std::nullopt;
    // QMargins takes left, top, right, bottom, hence indices 0, 2, 1, 3. A property {4, 4, 24, 4}
    // gives QMargins(4, 24, 4, 4).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

} // namespace

std::optional<QMargins> expected(QWidget *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t frame = atom(connection, "_NET_FRAME_EXTENTS");
    // Checking support first avoids waiting the full kAnswerWait for a window manager that would
    // never answer.
    if (!screen || request == XCB_ATOM_NONE || frame == XCB_ATOM_NONE || !supported(connection, screen->root, request))
        return std::nullopt;
    if (auto known = extents(connection, id, frame))
        return known;

    // The zeroed data words are the request's empty payload. It goes to the root window under the
    // substructure masks, where the window manager listens.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushes so the request reaches the server before the first poll.
    xcb_flush(connection);
    // Read straight from the server: waiting for the property's event here
    // would take events the toolkit's own loop is owed.
    QElapsedTimer waited;
    waited.start();
    // Polls every half millisecond for up to 50 ms, blocking the calling thread for that time.
    while (waited.elapsed() < kAnswerWait) {
        if (auto answer = extents(connection, id, frame))
            return answer;
        QThread::usleep(500);
    }
    return std::nullopt;
}

} // namespace WindowFrame
