#pragma once

#include "platform/SitePermissions.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <vector>

class NoticeArea;
class NoticeBar;
class UserStore;
class TBrowserHost;
class QWebEngineView;

// A page's requests for location, camera, microphone, notifications, screen
// sharing or pointer lock. An answer the user asked us to remember for the
// site is given at once; otherwise a bar over the pages names the site and
// what it asks, with Allow, Deny and "Remember". A page's bar shows only while
// that page is in front. A request nobody answered is denied when its page
// starts loading another document or is closed, and when its bar is closed.
class PermissionRequests : public QObject
{
    Q_OBJECT

public:
    PermissionRequests(NoticeArea *notices, UserStore &store, QObject *parent = nullptr);
    ~PermissionRequests() override;

    // Answers this page's requests from now on.
    void attach(TBrowserHost *engine);

    // The store's word for each feature; empty for one we never allow.
    static QString featureName(QWebEnginePage::Feature feature);
    // What the bar says a site asks for: "use your location", ...
    static QString featureText(QWebEnginePage::Feature feature);

    // The bar asking for this page, if one is waiting.
    NoticeBar *barFor(const QWebEngineView *view) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Request
    {
        QPointer<QWebEnginePage> page;
        QWebEngineView *view = nullptr;
        QUrl origin;
        QWebEnginePage::Feature feature;
        QPointer<NoticeBar> bar;
    };

    void requested(QWebEngineView *view, const QUrl &origin, QWebEnginePage::Feature feature);
    void ask(QWebEngineView *view, const QUrl &origin, QWebEnginePage::Feature feature);
    void answer(NoticeBar *bar, bool allow, bool remember);
    // Denies every request of this page still waiting and drops its bars.
    void denyWaiting(const QWebEnginePage *page);
    // Drops requests whose page went, without answering them.
    void forget(const QObject *pageOrView);
    void cancel(const QWebEnginePage *page, const QUrl &origin, QWebEnginePage::Feature feature);
    void showBarsOf(const QWebEngineView *view);

    NoticeArea *m_notices = nullptr;
    SitePermissions m_remembered;
    std::vector<Request> m_waiting;
};
