#include "OverViewKeeper.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

OverViewKeeper::OverViewKeeper(QWidget *overlay)
    : QObject(overlay)
    , m_overlay(overlay)
{
    overlay->parentWidget()->installEventFilter(this);
    fit();
}

void OverViewKeeper::fit()
{
    m_overlay->setGeometry(m_overlay->parentWidget()->rect());
    m_overlay->raise();
}

bool OverViewKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay->parentWidget()) {
        if (event->type() == QEvent::Resize)
            fit();
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, m_overlay, [overlay = m_overlay] { overlay->raise(); });
    }
    return QObject::eventFilter(watched, event);
}
