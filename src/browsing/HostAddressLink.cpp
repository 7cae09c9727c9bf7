/*
 * Answers an address box's questions about one browser host: its start page, address, title and
 * icon, and navigation. m_host is a QPointer, so once the host is gone each answer is empty and
 * navigate does nothing.
 */
#include "HostAddressLink.h"

#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

HostAddressLink::HostAddressLink(TBrowserHost *host, QObject *parent)
    : AddressComboBrowser(parent)
    , m_host(host)
{
    connect(host, &QWebEngineView::iconChanged, this, &AddressComboBrowser::pageIconChanged);
}

QString HostAddressLink::homePage() const
{
    return BrowserUtilities::StartPage();
}

QString HostAddressLink::locationUrl() const
{
    return m_host ? m_host->LocationURL() : QString();
}

QString HostAddressLink::locationName() const
{
    return m_host ? m_host->LocationName() : QString();
}

void HostAddressLink::waitUntilReady()
{
    if (!m_host || !m_host->Busy())
        return;
    // Waits in a local loop that ends on DownloadComplete, on the host's destruction or after
    // kReadyPatienceMs, whichever comes first; user input is held back meanwhile.
    QEventLoop loop;
    connect(m_host, &TWebBrowser::DownloadComplete, &loop, &QEventLoop::quit);
    connect(m_host, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(kReadyPatienceMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void HostAddressLink::navigate(const QString &url)
{
    if (m_host)
        m_host->NavigateUrl(url);
}

QIcon HostAddressLink::pageIcon() const
{
    return m_host ? m_host->icon() : QIcon();
}
