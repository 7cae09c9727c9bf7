#include "PagePicture.h"

#include "OverViewKeeper.h"

#include <QPainter>

PagePicture::PagePicture(const QByteArray &jpeg, QWidget *view)
    : QWidget(view)
    , m_jpeg(jpeg)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    new OverViewKeeper(this);
    show();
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
