#pragma once

#include <QImage>
#include <QWidget>

// A still picture of a page laid over its view: what the page last showed,
// while the page is being loaded again. It keeps to the view's size and above
// the engine's own widgets, draws the picture from the top left at its own
// size (the rest in the base colour), and takes the mouse, so no click lands
// on a page that is not there yet.
class PagePicture : public QWidget
{
    Q_OBJECT

public:
    PagePicture(const QImage &picture, QWidget *view);

    const QImage &picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitView();

    QImage m_picture;
};
