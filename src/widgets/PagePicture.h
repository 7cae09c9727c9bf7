#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

// A still picture of a page laid over its view: what the page last showed,
// while the page is being loaded again. It is given the picture compressed
// and unpacks it when first drawn, so whatever shows the view goes on first. It keeps to the view's size and above
// the engine's own widgets, draws the picture from the top left at its own
// size (the rest in the base colour), and takes the mouse, so no click lands
// on a page that is not there yet.
class PagePicture : public QWidget
{
    Q_OBJECT

public:
    // jpeg: the picture's JPEG bytes.
    PagePicture(const QByteArray &jpeg, QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_jpeg;
    QImage m_picture;
};
