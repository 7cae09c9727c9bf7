#include "FrameWatch.h"

#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>

namespace {
// Every pixel: a page of a few words on white is mostly white too.
bool allOf(const QImage &image, QRgb colour)
{
    if (image.isNull())
        return false;
    const QImage frame = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            if (line[x] != colour)
                return false;
    }
    return true;
}
} // namespace

FrameWatch::FrameWatch(QQuickWidget *view, const QColor &blank, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_blank(blank.rgb())
{
    if (view) {
        // Direct: the widget draws on this thread, and the frames drawn for
        // our own look are not looked at again.
        connect(
            view->quickWindow(), &QQuickWindow::afterRendering, this,
            [this] {
                if (m_looking || m_lookSoon)
                    return;
                m_lookSoon = true;
                QMetaObject::invokeMethod(this, &FrameWatch::look, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    QMetaObject::invokeMethod(this, &FrameWatch::look, Qt::QueuedConnection);
}

void FrameWatch::look()
{
    m_lookSoon = false;
    if (m_drawn)
        return;
    if (m_view && m_view->isVisible()) {
        m_looking = true;
        const QImage frame = m_view->grabFramebuffer();
        m_looking = false;
        if (allOf(frame, m_blank))
            return;
    } else if (m_view) {
        return; // a hidden widget draws nothing
    }
    m_drawn = true;
    emit drawn();
}
