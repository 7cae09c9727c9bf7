#pragma once

#include "platform/SchemeHandlers.h"
#include "platform/SitePermissions.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <vector>

class NoticeArea;
class NoticeBar;
class TBrowserHost;
class UserStore;
class QWebEngineView;

// A page's links of schemes the engine does not show ("mailto:", "ssh:",
// ...), which another program would open. None is handed out unasked: a bar
// over the page names the site, the scheme and the program the desktop names
// for it, with Open and Cancel and "Always allow for this site and scheme"
// (kept with the site permissions, cleared with them); where no program is
// set, it says so and offers no Open. A "mailto:" link goes to the mail
// client with its addresses, subject and body only, never a file to attach.
// "file:", "javascript:" and "data:" are never handed out. One question per
// page at a time: what the page asks meanwhile is dropped. A page's bar
// shows only while that page is in front, and goes with the page.
class ExternalSchemes : public QObject
{
    Q_OBJECT

public:
    ExternalSchemes(NoticeArea *notices, UserStore &store, QObject *parent = nullptr);
    ~ExternalSchemes() override;

    // Answers this page's links of other schemes from now on.
    void attach(TBrowserHost *engine);

    // The word the site permissions keep an "always allow" under: "Open ssh: links".
    static QString permissionWord(const QString &scheme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Question
    {
        QWebEngineView *view = nullptr;
        QPointer<NoticeBar> bar;
        QString site; // the site that asked, as SitePermissions keeps it
    };

    void requested(TBrowserHost *engine, const QUrl &link);
    void ask(TBrowserHost *engine, const QUrl &site, const QUrl &link,
             const std::optional<SchemeHandlers::Handler> &handler);
    void handOut(const QUrl &link, const SchemeHandlers::Handler &handler);
    void forget(const QObject *view);

    NoticeArea *m_notices = nullptr;
    SitePermissions m_remembered;
    std::vector<Question> m_waiting;
};
