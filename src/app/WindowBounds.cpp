#include "WindowBounds.h"

#include "platform/WindowFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

WindowBounds::WindowBounds(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_frameWait(new QTimer(this))
{
    m_frameWait->setSingleShot(true);
    m_frameWait->setInterval(kFrameWait);
    connect(m_frameWait, &QTimer::timeout, this, &WindowBounds::frameWaitOver);
    window->installEventFilter(this);
}

QMargins WindowBounds::frame() const
{
    const QWindow *handle = m_window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    // While the window manager is still framing the window, X11 can answer
    // with margins worked out from a half-made window tree: not a frame.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

QMargins WindowBounds::frameToCome()
{
    if (m_window->isVisible())
        return {};
    // Asked once for each native window; a new one may be framed otherwise.
    if (!m_frameToCome || m_frameToComeFor != m_window->internalWinId()) {
        m_frameToCome = WindowFrame::expected(m_window).value_or(QMargins());
        m_frameToComeFor = m_window->internalWinId();
    }
    return *m_frameToCome;
}

QRect WindowBounds::bounds() const
{
    return m_window->geometry().marginsAdded(frame());
}

QRect WindowBounds::target() const
{
    return m_pending.value_or(bounds());
}

void WindowBounds::setBounds(const QRect &outer)
{
    if (m_window->isVisible() && frame().isNull()) {
        // On the screen without a frame: the window manager is framing it
        // (again, after full screen or a change of frame). Moving it now
        // would race with that; the bounds wait until it has.
        m_pending = outer;
        m_frameWaitsLeft = kFrameWaits;
        m_frameWait->start();
        return;
    }
    apply(outer);
    if (frame().isNull())
        m_pending = outer;
    else
        m_pending.reset();
}

void WindowBounds::apply(const QRect &outer)
{
    QMargins margins = frame();
    // Sized for its frame before it is shown, the window is not resized
    // (and its pages laid out again) once it is framed.
    if (margins.isNull())
        margins = frameToCome();
    if (margins.isNull()) {
        // Before the native window exists this places its frame, once it
        // has one, at the given corner.
        m_window->move(outer.topLeft());
        m_window->resize(outer.size());
    } else {
        m_window->setGeometry(outer.marginsRemoved(margins));
    }
}

void WindowBounds::frameWaitOver()
{
    if (!m_pending)
        return;
    if (frame().isNull() && --m_frameWaitsLeft > 0) {
        // Where no frame ever comes the bounds hold from now on; where one
        // is only late, they are fitted to it when it comes.
        if (!(m_window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
            apply(*m_pending);
        m_frameWait->start();
        return;
    }
    fitPending();
}

void WindowBounds::fitPending()
{
    m_frameWait->stop();
    if (!m_pending)
        return;
    // Full screen and maximized windows keep the place the window manager
    // gave them: moving one would end that state.
    if (m_window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
        m_pending.reset();
        return;
    }
    // Also undoes the toolkit's own fitting of a new window into the screen.
    const QRect outer = *m_pending;
    m_pending.reset();
    if (bounds() != outer)
        apply(outer);
}

bool WindowBounds::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QWindow *native = m_window->windowHandle();
    if (watched == m_window) {
        // The native window can be made anew (a change of frame, a page
        // that needs another kind of surface): follow it.
        if ((type == QEvent::Show || type == QEvent::WinIdChange) && native && native != m_watched) {
            m_watched = native;
            native->installEventFilter(this);
        } else if ((type == QEvent::Move || type == QEvent::Resize) && native && native->handle() &&
                   !frame().isNull()) {
            // The window manager has framed the window.
            fitPending();
        }
    } else if (watched == m_watched && type == QEvent::Expose && m_watched->isExposed() && !frame().isNull()) {
        fitPending();
    }
    return QObject::eventFilter(watched, event);
}
