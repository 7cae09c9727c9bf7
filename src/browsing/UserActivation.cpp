#include "UserActivation.h"

#include "host/ProgramNavigations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>

UserActivation &UserActivation::instance()
{
    static UserActivation *watcher = new UserActivation;
    return *watcher;
}

UserActivation::UserActivation()
    : QObject(qApp)
{
    m_clock.start();
    qApp->installEventFilter(this);
    connect(&ProgramNavigations::instance(), &ProgramNavigations::navigated, this, &UserActivation::grant);
}

bool UserActivation::isActive(const QWebEngineView *view) const
{
    const auto found = m_lastInput.constFind(view);
    return view && found != m_lastInput.cend() && m_clock.elapsed() - *found <= kLifetimeMs;
}

bool UserActivation::take(const QWebEngineView *view)
{
    const bool active = isActive(view);
    m_lastInput.remove(view);
    return active;
}

void UserActivation::grant(QWebEngineView *view)
{
    if (!m_watched.contains(view)) {
        m_watched.insert(view);
        connect(view, &QObject::destroyed, this, [this, view] {
            m_lastInput.remove(view);
            m_watched.remove(view);
        });
        // An act is the document's it was done in: one that came after it
        // (a page reached by a click, sent on by its own script) did not have
        // it, from the moment it is the page's, loaded or not. A download the
        // act asked for brings no document, so it keeps it.
        connect(view, &QWebEngineView::urlChanged, this, [this, view] { m_lastInput.remove(view); });
    }
    m_lastInput.insert(view, m_clock.elapsed());
}

bool UserActivation::isUserInput(const QEvent *event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        return true;
    case QEvent::KeyPress: {
        // Escape is how the user refuses; a lone modifier is no act.
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key != Qt::Key_Escape && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
               key != Qt::Key_Meta && key != Qt::Key_AltGr;
    }
    default:
        return false;
    }
}

bool UserActivation::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(event))
        return false;
    // watched is looked up among the live widgets before anything is asked
    // of it: the engine's own items send events while being destroyed.
    auto *widget = static_cast<QWidget *>(watched);
    if (!QApplication::allWidgets().contains(widget))
        return false;
    // Input in the engine's own widget (its focus proxy) or inside it; not
    // in our covers and bars laid over the view.
    for (QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *view = qobject_cast<QWebEngineView *>(outer)) {
            const QWidget *page = view->focusProxy();
            if (page && (page == widget || page->isAncestorOf(widget)))
                grant(view);
            break;
        }
    }
    return false;
}
