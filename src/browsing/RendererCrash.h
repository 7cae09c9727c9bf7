#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

class Pages;
class TBrowserHost;

// A page whose renderer process dies shows a page of the program's own in
// its place, saying so, with a button that reloads it; its tab says
// "Crashed". Nothing is reloaded without that click, so a page that kills
// its renderer every time cannot start a loop, and the window and the other
// pages are not touched.
class RendererCrash : public QObject
{
    Q_OBJECT

public:
    explicit RendererCrash(Pages &pages, QObject *parent = nullptr);

    // Watches a page's engine from now on.
    void attach(TBrowserHost *engine);

    // What a page's tab shows before its title while its renderer is gone.
    static QString troubleLabel();

private:
    void crashed(TBrowserHost *engine, QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void navigating(TBrowserHost *engine, const QUrl &url);
    static void reload(TBrowserHost *engine);

    Pages &m_pages;
    // How often each page's renderer died in a row on one address.
    struct Crashes
    {
        QUrl url;
        int count = 0;
    };
    QHash<const QObject *, Crashes> m_crashes;
};
