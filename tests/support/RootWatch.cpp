/*
 * Records how the window manager places top-level windows, through a separate X connection. The
 * constructor asks for substructure events on the root window, and readEvents drains what has
 * arrived into m_seen without blocking. sizesSinceMapped replays that history for one window. Any
 * failure leaves m_connection null, and then nothing is reported.
 */
#include "RootWatch.h"

#include "VirtualDesktop.h"

#include <xcb/xcb.h>

#include <cstdlib>

RootWatch::RootWatch(const VirtualDesktop &desktop)
{
    xcb_connection_t *connection = xcb_connect(desktop.display().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the server has taken the mask before the program starts.
    if (xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
}

RootWatch::~RootWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void RootWatch::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask clears the high bit, so events sent by other clients are kept too.
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            m_seen.append({configure->window, false, QSize(configure->width, configure->height)});
            break;
        }
        case XCB_MAP_NOTIFY:
            m_seen.append({reinterpret_cast<const xcb_map_notify_event_t *>(event)->window, true, {}});
            break;
        default:
            break;
        }
        // xcb allocates each event with malloc, so it is released with free.
        std::free(event);
    }
}

QList<QSize> RootWatch::sizesSinceMapped(quint32 window)
{
    if (!m_connection)
        return {};
    readEvents();
    QList<QSize> sizes;
    QSize size;
    // Configures before the map only update the size. Later sizes are added when they differ from
    // the last one: 800x600, map, 800x600, 1024x768 gives [800x600, 1024x768].
    for (const Seen &seen : std::as_const(m_seen)) {
        if (seen.window != window)
            continue;
        if (seen.mapped) {
            if (sizes.isEmpty())
                sizes.append(size);
            continue;
        }
        size = seen.size;
        if (!sizes.isEmpty() && size != sizes.constLast())
            sizes.append(size);
    }
    return sizes;
}
