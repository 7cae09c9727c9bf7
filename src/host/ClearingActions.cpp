/*
 * Creates the three clearing actions as children of this object and wires each so that its trigger
 * first clears through BrowserUtilities and then emits the matching signal.
 */
#include "ClearingActions.h"

#include "BrowserUtilities.h"

#include <QAction>

ClearingActions::ClearingActions(QObject *parent)
    : QObject(parent)
    , m_clearCache(new QAction(tr("Clear cache"), this))
    , m_clearHistory(new QAction(tr("Clear History"), this))
    , m_clearTypedUrls(new QAction(tr("Clear typed URLs"), this))
{
    // The signal comes after the clearing, so a listener that rereads the store finds it already
    // cleared.
    connect(m_clearCache, &QAction::triggered, this, [this] {
        BrowserUtilities::ClearCache();
        emit cacheCleared();
    });
    connect(m_clearHistory, &QAction::triggered, this, [this] {
        BrowserUtilities::ClearHistory();
        emit historyCleared();
    });
    connect(m_clearTypedUrls, &QAction::triggered, this, [this] {
        BrowserUtilities::ClearTypedUrls();
        emit typedUrlsCleared();
    });
}
