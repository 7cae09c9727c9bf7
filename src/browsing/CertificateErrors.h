#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>

class Pages;
class QWebEngineCertificateError;
class TBrowserHost;

// A page whose certificate fails is never shown: the engine is told to
// refuse it, and a page of the program's own names the host and the error
// in its place; its tab says "Certificate error" (a frame inside a page is
// refused in its own place, like any frame that fails). Where the engine allows
// the error to be overridden, the user may click through to the site: the
// exception holds for that host (every port: the engine keeps it so),
// certificate and error until the program ends, and is never written anywhere.
class CertificateErrors : public QObject
{
    Q_OBJECT

public:
    explicit CertificateErrors(Pages &pages, QObject *parent = nullptr);

    // Watches a page's engine from now on.
    void attach(TBrowserHost *engine);

    // What a page's tab shows before its title while its certificate error is shown.
    static QString troubleLabel();
    // The error in words, for the user.
    static QString errorText(const QWebEngineCertificateError &error);

private:
    void failed(TBrowserHost *engine, const QWebEngineCertificateError &error);
    void showCover(TBrowserHost *engine, const QWebEngineCertificateError &error);
    void navigating(TBrowserHost *engine, const QUrl &url);
    static QString exceptionKey(const QWebEngineCertificateError &error);

    Pages &m_pages;
    // The errors the user chose to pass, this run only.
    QSet<QString> m_passed;
    // Where each page's main frame was last sent: an error for any other
    // address is a frame's inside the page.
    QHash<const QObject *, QUrl> m_pageAddress;
};
