#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class Pages;
class PagePicture;
class TBrowserHost;

// The last picture of each hidden page, so that a page the engine discarded
// to save memory does not come back as an empty area: when it is shown again
// its picture lies over it until the reloaded page is on the screen.
//
// The picture is taken as the page is hidden, when its view still holds
// what it showed (a few milliseconds), and kept as JPEG bytes, compressed on
// another thread: a full-size image per tab would cost much of what
// discarding saves. A page shown again while still loaded needs no picture;
// its bytes are dropped then. A page hidden while loading gets none, and a
// hidden page that starts loading something else loses its own. A discarded
// page woken while still hidden keeps its picture through its reload, and
// shows it when selected until its own frame is on the screen. A page that
// comes back at another address (sent on by a script or the server), or
// whose reload while hidden fails, loses its picture, even from over it.
class LastPictures : public QObject
{
    Q_OBJECT

public:
    explicit LastPictures(Pages &pages, QObject *parent = nullptr);
    ~LastPictures() override;

    // Takes this page's pictures from now on.
    void attach(TBrowserHost *engine);

    // The compressed picture kept for a hidden page; empty while there is none
    // (never hidden, shown again, or still being compressed).
    QByteArray picture(const TBrowserHost *engine) const;
    // The picture over a page coming back, while it is there.
    PagePicture *cover(const TBrowserHost *engine) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(TBrowserHost *engine);
    void shown(TBrowserHost *engine);
    void stateChanged(TBrowserHost *engine, QWebEnginePage::LifecycleState state);
    void addressChanged(TBrowserHost *engine, const QUrl &url);
    void coverUntilPainted(TBrowserHost *engine, bool loaded);
    void lift(TBrowserHost *engine, PagePicture *picture);
    void forget(const QObject *engine);

    Pages &m_pages;
    // What the page showed, and at which address.
    struct Picture
    {
        QByteArray bytes;
        QUrl url;
    };
    QHash<const QObject *, Picture> m_pictures;
    // Each page's latest picture being compressed, by number: an older one
    // finishing late is not kept.
    QHash<const QObject *, quint64> m_latest;
    // Discarded pages, and what became of those woken while hidden.
    enum class Wake { Discarded, Reloading, Reloaded };
    QHash<const QObject *, Wake> m_wake;
    quint64 m_taken = 0;
};
