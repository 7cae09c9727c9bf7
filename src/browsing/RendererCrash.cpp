#include "RendererCrash.h"

#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/HostDisplay.h"
#include "widgets/PageCover.h"

#include <QPushButton>

namespace {
const QString kCoverName = QStringLiteral("RendererCrashCover");

QString howItEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return RendererCrash::tr("ended unexpectedly");
    case QWebEnginePage::AbnormalTerminationStatus:
        return RendererCrash::tr("ended with an error (exit code %1)").arg(exitCode);
    case QWebEnginePage::CrashedTerminationStatus:
        return RendererCrash::tr("crashed");
    case QWebEnginePage::KilledTerminationStatus:
        return RendererCrash::tr("was killed");
    }
    return RendererCrash::tr("ended");
}
} // namespace

RendererCrash::RendererCrash(Pages &pages, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
{
}

QString RendererCrash::troubleLabel()
{
    return tr("Crashed");
}

void RendererCrash::attach(TBrowserHost *engine)
{
    connect(engine->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this, engine](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                crashed(engine, status, exitCode);
            });
    connect(engine, &TWebBrowser::BeforeNavigate2, this,
            [this, engine](TWebBrowser *, const QString &url) { navigating(engine, QUrl(url)); });
    // The page goes with its engine; the engine's own signals are cut when
    // its page closes.
    connect(engine->page(), &QObject::destroyed, this, [this, engine] { m_crashes.remove(engine); });
}

void RendererCrash::crashed(TBrowserHost *engine, QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    TMyBrowser *page = m_pages.PageOfEngine(engine);
    if (!page || m_pages.Closing())
        return;
    Crashes &crashes = m_crashes[engine];
    const QUrl url = engine->page()->url();
    crashes.count = crashes.url == url ? crashes.count + 1 : 1;
    crashes.url = url;
    page->Trouble = troubleLabel();
    m_pages.RebuildTabs();

    const QString name =
        engine->LocationName().isEmpty() ? HostDisplay::displayAddress(engine->LocationURL()) : engine->LocationName();
    QString text = tr("The process that showed \"%1\" %2. The other pages are not affected.")
                       .arg(name, howItEnded(status, exitCode));
    if (crashes.count > 1)
        text += tr("\n\nThis page has stopped working %1 times in a row: it may do so again.").arg(crashes.count);
    // One cover per page: a second crash before a reload only updates it.
    if (auto *cover = engine->findChild<PageCover *>(kCoverName, Qt::FindDirectChildrenOnly)) {
        cover->setText(text);
        return;
    }
    auto *cover = new PageCover(tr("This page has stopped working"), text, engine);
    cover->setObjectName(kCoverName);
    connect(cover->addButton(tr("Reload")), &QPushButton::clicked, engine, [engine] { reload(engine); });
}

void RendererCrash::reload(TBrowserHost *engine)
{
    QWebEnginePage *page = engine->page();
    // A renderer that died before the first page arrived leaves no page to
    // reload: the address asked for is loaded again.
    if (page->url().isEmpty())
        page->load(page->requestedUrl());
    else
        page->triggerAction(QWebEnginePage::Reload);
}

void RendererCrash::navigating(TBrowserHost *engine, const QUrl &url)
{
    // Going elsewhere ends a run of crashes; a reload carries on counting.
    if (m_crashes.contains(engine) && m_crashes[engine].url != url)
        m_crashes.remove(engine);
    if (auto *cover = engine->findChild<PageCover *>(kCoverName, Qt::FindDirectChildrenOnly)) {
        cover->setObjectName(QString()); // a crash before it is gone gets a cover of its own
        cover->hide();
        cover->deleteLater(); // the navigation may come from its own button
    }
    TMyBrowser *page = m_pages.PageOfEngine(engine);
    if (page && page->Trouble == troubleLabel()) {
        page->Trouble.clear();
        m_pages.RebuildTabs();
    }
}
