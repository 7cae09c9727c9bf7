/*
 * Receives each page engine's events and keeps the page record, tab strip, caption, Back/Forward
 * actions, address box and status text in step, writing most events to the trace. attach is called
 * once per engine; the handlers find the page through PageOfEngine and ignore an engine with no
 * page record. Only the page whose Tag equals the active tab index changes the shared address box
 * and buttons, while each page's own record is kept either way.
 */
#include "EngineEvents.h"

#include "EventTrace.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "host/EngineCommands.h"
#include "platform/HostDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QWebEnginePage>

namespace {
// Handlers are connected only to TBrowserHost engines in attach, which is what this static_cast
// relies on.
TBrowserHost *hostOf(TWebBrowser *sender)
{
    return static_cast<TBrowserHost *>(sender);
}
} // namespace

EngineEvents::EngineEvents(Pages &pages, EventTrace &trace, QComboBox *addressBox, QAction *back, QAction *forward,
                           QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_trace(trace)
    , m_addressBox(addressBox)
    , m_back(back)
    , m_forward(forward)
{
}

void EngineEvents::attach(TBrowserHost *engine)
{
    connect(engine, &TWebBrowser::BeforeNavigate2, this, &EngineEvents::BeforeNavigate2);
    connect(engine, &TWebBrowser::NavigateComplete2, this, &EngineEvents::NavigateComplete2);
    connect(engine, &TWebBrowser::TitleChange, this, &EngineEvents::TitleChange);
    connect(engine, &TWebBrowser::ProgressChange, this, &EngineEvents::ProgressChange);
    connect(engine, &TWebBrowser::CommandStateChange, this, &EngineEvents::CommandStateChange);
    connect(engine, &TWebBrowser::NewWindow2, this, &EngineEvents::NewWindow2);
    // Status text is passed through HostDisplay::displayAddress before it goes out, the same form
    // the address box gets.
    connect(engine, &TWebBrowser::StatusTextChange, this,
            [this](TWebBrowser *, const QString &text) { emit statusTextChanged(HostDisplay::displayAddress(text)); });
    connect(engine, &TWebBrowser::DownloadBegin, this,
            [this](TWebBrowser *) { m_trace.append(QStringLiteral("DownloadBegin")); });
    connect(engine, &TWebBrowser::DownloadComplete, this, &EngineEvents::DownloadComplete);
}

QString EngineEvents::ShortTitle(const QString &title, int maxLength)
{
    // Example: a 30-character title with maxLength 20 becomes its first 20 characters plus "...",
    // 23 in all; a 20-character title comes back unchanged.
    if (title.size() > maxLength)
        return title.left(maxLength) + QStringLiteral("...");
    return title;
}

bool EngineEvents::isActive(TWebBrowser *sender) const
{
    // A page counts as in front only while its engine's Tag matches the active tab index.
    return sender->Tag() == m_pages.ActiveTabIndex();
}

void EngineEvents::BeforeNavigate2(TWebBrowser *sender, const QString &url)
{
    // Progress restarts at 0 for each navigation, so the tab does not keep the last document's
    // value.
    if (TMyBrowser *page = m_pages.PageOfEngine(hostOf(sender)))
        page->Progress = 0;
    m_trace.append(QStringLiteral("BeforeNavigate2: ") + url);
}

void EngineEvents::NavigateComplete2(TWebBrowser *sender, const QString &url)
{
    m_trace.append(QStringLiteral("NavigateComplete2: ") + url);
    // Background pages and engines with no page record leave the address box alone.
    if (!m_pages.PageOfEngine(hostOf(sender)) || !isActive(sender))
        return;
    // An address the user is typing is not taken away by the page arriving.
    if (const QLineEdit *edit = m_addressBox->lineEdit(); edit && edit->hasFocus() && edit->isModified())
        return;
    m_addressBox->setEditText(HostDisplay::displayAddress(sender->LocationURL()));
}

void EngineEvents::TitleChange(TWebBrowser *sender, const QString &text)
{
    m_trace.append(QStringLiteral("TitleChange: ") + text);
    TMyBrowser *page = m_pages.PageOfEngine(hostOf(sender));
    // An unloaded page shows no document; its tab keeps the title it had.
    if (!page || sender->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded)
        return;
    page->Title = text;
    m_pages.RebuildTabs();
    m_pages.UpdateCaption();
}

void EngineEvents::DownloadComplete(TWebBrowser *sender)
{
    m_trace.append(QStringLiteral("DownloadComplete"));
    // The engine reports a title only when it differs from the previous
    // document's, so a page whose Title became its address (same address
    // again, a reload, a page titled like the last) would keep the address.
    const TMyBrowser *page = m_pages.PageOfEngine(hostOf(sender));
    const QString title = sender->LocationName();
    // Calling TitleChange here also writes a "TitleChange" line, rebuilds the tabs and updates the
    // caption.
    if (page && page->Title != title)
        TitleChange(sender, title);
}

void EngineEvents::ProgressChange(TWebBrowser *sender, int progress, int progressMax)
{
    // A zero maximum gives no fraction and would divide by zero below.
    if (progressMax == 0)
        return;
    TMyBrowser *page = m_pages.PageOfEngine(hostOf(sender));
    if (!page)
        return;
    const int shownBefore = progressBarWidth(page->Progress);
    // Scaled in 64 bits so progress times kProgressComplete cannot overflow int; a negative
    // progress is kept as -1. Example: progress 50 of progressMax 200 gives a quarter of
    // kProgressComplete.
    page->Progress = progress < 0 ? -1 : int(qint64(progress) * kProgressComplete / progressMax);
    // Every repaint of the window recomposes the page with it: only when the tab looks different.
    if (progressBarWidth(page->Progress) != shownBefore)
        m_pages.RepaintTabs();
    m_trace.append(QStringLiteral("Progress: %1: %2 from %3").arg(sender->Tag()).arg(progress).arg(progressMax));
}

void EngineEvents::CommandStateChange(TWebBrowser *sender, int command, bool enable)
{
    // While the pages are closing, command states are applied neither to the buttons nor to the
    // records.
    if (m_pages.Closing())
        return;
    TMyBrowser *page = m_pages.PageOfEngine(hostOf(sender));
    if (!page)
        return;
    // Only the forward and back commands are followed; any other command is ignored. The record
    // keeps the state even for a page behind the others.
    if (command == EngineCommand::CSC_NAVIGATEFORWARD) {
        if (isActive(sender))
            m_forward->setEnabled(enable);
        page->CanGoForward = enable;
    } else if (command == EngineCommand::CSC_NAVIGATEBACK) {
        if (isActive(sender))
            m_back->setEnabled(enable);
        page->CanGoBack = enable;
    }
}

void EngineEvents::NewWindow2(TWebBrowser *, TWebBrowser **target)
{
    // The page NewPage opens is taken as the active engine here, and its Application goes back
    // through target.
    m_pages.NewPage();
    *target = m_pages.ActiveEngine()->Application();
}
