#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

class NoticeArea;
class NoticeBar;
class Pages;
class TBrowserHost;
class TWebBrowser;

// Windows a page opens by itself, without the user's click or key, are not
// opened (the engine tells them apart and allows one window per gesture).
// The page gets one bar, shown while it is in front, counting them; "Open"
// opens the last one in a new page, if it is a web address.
class PopupBlocker : public QObject
{
    Q_OBJECT

public:
    // The count shown stops here.
    static constexpr int kMostCounted = 999;

    PopupBlocker(Pages &pages, NoticeArea *notices, QObject *parent = nullptr);
    ~PopupBlocker() override;

    // Watches a page's engine from now on.
    void attach(TBrowserHost *engine);
    // The page's bar, if it has one.
    NoticeBar *barFor(const TBrowserHost *engine) const;

protected:
    // The page area hides every page but the one in front, and its bar with it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Blocked
    {
        QPointer<NoticeBar> bar;
        int count = 0;
        QUrl last;
    };

    void blocked(TBrowserHost *engine, const QUrl &url);
    void open(TBrowserHost *engine);
    void forget(const QObject *engine);
    static bool openable(const QUrl &url);

    Pages &m_pages;
    NoticeArea *m_notices;
    QHash<const QObject *, Blocked> m_blocked;
};
