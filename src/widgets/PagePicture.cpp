#include "PagePicture.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

PagePicture::PagePicture(const QImage &picture, QWidget *view)
    : QWidget(view)
    , m_picture(picture)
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
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawImage(0, 0, m_picture);
}
