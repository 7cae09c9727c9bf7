#include "PagePicture.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

PagePicture::PagePicture(const QByteArray &jpeg, QWidget *view)
    : QWidget(view)
    , m_jpeg(jpeg)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    view->installEventFilter(this);
    fitView();
    show();
}

void PagePicture::fitView()
{
    setGeometry(parentWidget()->rect());
    raise();
}

bool PagePicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            fitView();
        // The engine adds a widget of its own when the new renderer starts
        // drawing: the picture stays on top of it.
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}

void PagePicture::paintEvent(QPaintEvent *)
{
    if (!m_jpeg.isEmpty()) {
        m_picture = QImage::fromData(m_jpeg, "JPG");
        m_jpeg.clear();
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawImage(0, 0, m_picture);
}
