#pragma once

#include <QObject>

class QAction;

// The three clearing commands, made once and shared by every dialog that
// offers them: each clears through BrowserUtilities and then says so, so
// that what keeps a copy in memory (the address box's list, its
// suggestions) forgets it too.
class ClearingActions : public QObject
{
    Q_OBJECT

public:
    explicit ClearingActions(QObject *parent = nullptr);

    QAction *clearCache() const { return m_clearCache; }
    QAction *clearHistory() const { return m_clearHistory; }
    QAction *clearTypedUrls() const { return m_clearTypedUrls; }

signals:
    void cacheCleared();
    void historyCleared();
    void typedUrlsCleared();

private:
    QAction *m_clearCache;
    QAction *m_clearHistory;
    QAction *m_clearTypedUrls;
};
