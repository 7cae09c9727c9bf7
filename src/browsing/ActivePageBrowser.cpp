#include "ActivePageBrowser.h"

#include "Pages.h"
#include "host/BrowserHost.h"

QString ActivePageBrowser::locationUrl() const
{
    TBrowserHost *engine = m_pages.ActiveEngine();
    return engine ? engine->LocationURL() : QString();
}

QString ActivePageBrowser::locationName() const
{
    TBrowserHost *engine = m_pages.ActiveEngine();
    return engine ? engine->LocationName() : QString();
}

void ActivePageBrowser::navigate(const QString &url)
{
    if (TBrowserHost *engine = m_pages.ActiveEngine())
        engine->Navigate(url);
}
