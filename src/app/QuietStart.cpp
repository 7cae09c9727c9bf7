#include "QuietStart.h"

#include "StartupTrace.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

QuietStart::QuietStart(QWidget *window, const QList<QWidget *> &bars, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_longest(new QTimer(this))
{
    for (QWidget *bar : bars) {
        m_bars << bar;
        // Opaque, so that the window does not draw its own background where
        // a quiet bar is not drawn (a change asked for before the quiet).
        bar->setAutoFillBackground(true);
    }
    // Watches for the first paint of a bar, and for the user from now on:
    // a key typed before the first frame is drawn means no quiet at all.
    qApp->installEventFilter(this);
    m_longest->setSingleShot(true);
    m_longest->setInterval(kLongest);
    connect(m_longest, &QTimer::timeout, this, &QuietStart::end);
}

void QuietStart::begin()
{
    if (m_ended || m_quiet || !m_window->isVisible())
        return;
    m_quiet = true;
    StartupTrace::mark("bars quiet");
    for (QWidget *bar : std::as_const(m_bars))
        if (bar)
            bar->setUpdatesEnabled(false);
    m_longest->start();
}

void QuietStart::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_longest->stop();
    qApp->removeEventFilter(this);
    if (!m_quiet)
        return;
    m_quiet = false;
    for (QWidget *bar : std::as_const(m_bars))
        if (bar)
            bar->setUpdatesEnabled(true); // and drawn in the next frame
    StartupTrace::mark("bars drawn again");
}

bool QuietStart::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The first frame is drawn in full; the bars keep it from the next.
        if (!m_beginning && !m_ended && m_bars.contains(watched)) {
            m_beginning = true;
            QTimer::singleShot(0, this, &QuietStart::begin);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        end();
        break;
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // Kept, the bars would leave unpainted what the window gained.
        if (m_quiet && watched == m_window)
            end();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
