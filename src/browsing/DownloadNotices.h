#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class NoticeArea;
class NoticeBar;
class QWebEngineView;

// Downloads a page started without the user's doing (no key or click in it
// just before), told in a bar over the pages instead of a save dialog, so
// that a page asking again and again cannot hold the user in dialogs. One
// bar per page names the site, the latest file and how many it asked for,
// with "Save…" and "Dismiss"; it shows only while its page is in front and
// goes with the page. "Save…" starts that file's download again on the
// user's word; a page whose bar was dismissed is refused without a bar for
// the rest of its life.
class DownloadNotices : public QObject
{
    Q_OBJECT

public:
    explicit DownloadNotices(NoticeArea *notices, QObject *parent = nullptr);
    ~DownloadNotices() override;

    // view's page asked to download url under name (already a clean name);
    // the request itself has been refused. A download with no page behind
    // it is refused without a bar.
    void add(QWebEngineView *view, const QUrl &url, const QString &name);
    // Whether the user chose "Save…" for this page and address within the
    // last few seconds; true once per choice.
    bool takeApproval(const QWebEngineView *view, const QUrl &url);

    NoticeBar *barFor(const QWebEngineView *view) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Notice
    {
        QPointer<NoticeBar> bar;
        QUrl url;
        QString name;
        int count = 0;
    };
    struct Approval
    {
        QPointer<QWebEngineView> view;
        QUrl url;
        qint64 at = 0;
    };

    void showNotice(QWebEngineView *view, Notice &notice);
    void save(QWebEngineView *view);
    void dismiss(QWebEngineView *view);
    void forget(const QObject *view);

    NoticeArea *m_notices;
    QHash<const QWebEngineView *, Notice> m_shown;
    QSet<const QObject *> m_quiet;   // pages whose bar was dismissed
    QSet<const QObject *> m_watched; // views whose showing and going we follow
    QList<Approval> m_approved;
    QElapsedTimer m_clock;
};
