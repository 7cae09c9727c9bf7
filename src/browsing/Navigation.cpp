#include "Navigation.h"

#include "AddressRules.h"
#include "EventTrace.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "host/EngineCommands.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>

Navigation::Navigation(Pages &pages, QComboBox *addressBox, EventTrace &trace, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_addressBox(addressBox)
    , m_trace(trace)
{
}

void Navigation::URLsKeyDown(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Messages::runGuarded(m_addressBox->window(), [this] { GoToAddress(); });
}

void Navigation::URLsClick()
{
    Messages::runGuarded(m_addressBox->window(), [this] { GoToAddress(); });
}

void Navigation::GoToAddress()
{
    TMyBrowser *page = m_pages.PageAt(m_pages.ActiveTabIndex());
    page->Progress = 0;
    m_pages.RepaintTabs();

    const QString text = AddressRules::trimmed(AddressRules::withoutControls(m_addressBox->currentText()));
    m_addressBox->setEditText(text);
    if (text.isEmpty())
        return;
    const QString address = AddressRules::addressFor(text);
    m_addressBox->setEditText(address);

    emit addressSent(address);
    TBrowserHost *engine = m_pages.ActiveEngine();
    engine->Navigate(address);
    page->Title = address;
    m_pages.RebuildTabs();
    m_trace.append(QStringLiteral("FindAddress; LocationURL=\"%1\"").arg(engine->LocationURL()));
}

void Navigation::Back()
{
    m_pages.ActiveEngine()->GoBack();
}

void Navigation::Forward()
{
    m_pages.ActiveEngine()->GoForward();
}

void Navigation::Stop()
{
    m_pages.ActiveEngine()->Stop();
}

void Navigation::Refresh()
{
    m_pages.ActiveEngine()->ExecWB(EngineCommand::OLECMDID_REFRESH, EngineCommand::OLECMDEXECOPT_DODEFAULT);
}

void Navigation::Search()
{
    m_pages.ActiveEngine()->GoSearch();
}

void Navigation::NewHome()
{
    m_pages.NewPage();
    m_pages.ActiveEngine()->GoHome();
}

void Navigation::NewCurrent()
{
    const QString remembered = m_addressBox->currentText();
    m_pages.NewPage();
    m_addressBox->setEditText(remembered);
    GoToAddress();
}

void Navigation::NewFromClipboard()
{
    OpenInNewPage(QApplication::clipboard()->text());
}

void Navigation::OpenInNewPage(const QString &url)
{
    m_pages.NewPage();
    m_addressBox->setEditText(url);
    GoToAddress();
}

void Navigation::CapturePageLocations()
{
    for (int i = 0; i < m_pages.PageCount(); ++i)
        m_pages.PageAt(i)->Location = m_pages.PageAt(i)->Engine->LocationURL();
}

void Navigation::ReloadPageLocations()
{
    for (int i = 0; i < m_pages.PageCount(); ++i)
        m_pages.PageAt(i)->Engine->NavigateUrl(m_pages.PageAt(i)->Location);
}
