#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QQuickWidget;

// Tells when the engine's drawing widget shows a frame with something in it.
// Until the engine's first frame after a load, or after the widget is shown
// again, the widget draws nothing but the page's background colour; a frame
// being drawn says nothing about what is in it, so each new frame is looked
// at.
class FrameWatch : public QObject
{
    Q_OBJECT

public:
    // Looks at the widget's frame now and at each one it draws from now on.
    // A null widget counts as drawn at once. blank: the colour the widget
    // draws while it has nothing.
    FrameWatch(QQuickWidget *view, const QColor &blank, QObject *parent);

signals:
    // Once, for the first frame that is more than the blank colour.
    void drawn();

private:
    void look();

    QPointer<QQuickWidget> m_view;
    QRgb m_blank;
    bool m_looking = false;
    bool m_lookSoon = false;
    bool m_drawn = false;
};
