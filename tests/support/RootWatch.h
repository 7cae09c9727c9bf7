#pragma once

#include <QList>
#include <QSize>

struct xcb_connection_t;
class VirtualDesktop;

// Watches the windows on a desktop's root as the window manager places
// them, through a connection of the test's own: made before the program
// starts, it sees every top-level window from its first configuration.
class RootWatch
{
public:
    explicit RootWatch(const VirtualDesktop &desktop);
    ~RootWatch();
    RootWatch(const RootWatch &) = delete;
    RootWatch &operator=(const RootWatch &) = delete;

    bool isWatching() const { return m_connection != nullptr; }
    // The window's size when it was mapped, then each size it was given
    // after that. Empty when it was never seen mapped.
    QList<QSize> sizesSinceMapped(quint32 window);

private:
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    struct Seen
    {
        quint32 window;
        bool mapped;
        QSize size;
    };
    QList<Seen> m_seen;
};
