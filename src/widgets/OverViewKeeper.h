#pragma once

#include <QObject>

class QWidget;

// Keeps a widget laid over a page's view covering the whole view and above
// the engine's own widgets, whatever the view's size. The engine puts a new
// widget of its own into the view whenever a renderer starts drawing for it.
class OverViewKeeper : public QObject
{
public:
    // overlay: a child of the view; the keeper is the overlay's.
    explicit OverViewKeeper(QWidget *overlay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QWidget *m_overlay;
};
