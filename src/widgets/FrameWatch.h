#pragma once

#include <QObject>
#include <QPointer>

class QQuickWidget;

// Tells when the engine's drawing widget shows a frame with something in it.
// Until the engine's first frame after a load, or after the widget is shown
// again, the widget draws one plain colour; a frame being drawn says nothing
// about what is in it, so each new frame is looked at.
class FrameWatch : public QObject
{
    Q_OBJECT

public:
    // Looks at the widget's frame now and at each one it draws from now on.
    // A null widget counts as drawn at once.
    FrameWatch(QQuickWidget *view, QObject *parent);

signals:
    // Once, for the first frame that is not all one colour.
    void drawn();

private:
    void look();

    QPointer<QQuickWidget> m_view;
    bool m_looking = false;
    bool m_lookSoon = false;
    bool m_drawn = false;
};
