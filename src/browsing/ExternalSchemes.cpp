/*
 * Decides, for each link of another scheme a page asks for, whether to hand it to a desktop
 * program at once, ask with a notice bar, or drop it. requested filters and checks the remembered
 * answer, ask builds the bar and records a Question, handOut starts the program, and forget drops
 * a page's questions with their bars. m_waiting is shared by all of these and by the event filter,
 * which keeps each bar's visibility matching its page's; a bar's finished signal removes its own
 * Question.
 */
#include "ExternalSchemes.h"

#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>

namespace {

// The site as the question names it, its host as the user must read it.
QString siteText(const QUrl &page)
{
    const QString site = HostDisplay::displaySite(page);
    // An empty display site, as for a page with no host, reads as "This page".
    return site.isEmpty() ? QObject::tr("This page") : site;
}

bool neverHandedOut(const QString &scheme)
{
    // Any scheme SchemeHandlers does not count as plain is refused as well as the three named
    // ones.
    return scheme == QLatin1String("file") || scheme == QLatin1String("javascript") ||
           scheme == QLatin1String("data") || !SchemeHandlers::isPlainScheme(scheme);
}

} // namespace

ExternalSchemes::ExternalSchemes(NoticeArea *notices, UserStore &store, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
    , m_remembered(store)
{
}

ExternalSchemes::~ExternalSchemes()
{
    // Bars outlive us in the notice area; they must not call back.
    for (const Question &question : m_waiting)
        if (question.bar)
            question.bar->disconnect(this);
}

QString ExternalSchemes::permissionWord(const QString &scheme)
{
    // The scheme is lowercased, so "SSH" and "ssh" share one remembered answer.
    return QStringLiteral("Open %1: links").arg(scheme.toLower());
}

void ExternalSchemes::attach(TBrowserHost *engine)
{
    connect(engine, &TWebBrowser::OtherSchemeRequested, this,
            [this, engine](TWebBrowser *, const QUrl &link) { requested(engine, link); });
    // A destroyed engine's questions are dropped and their bars dismissed.
    connect(engine, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
    // A question is its site's: once the page shows another, the bar would
    // read as that site's, and Open would hand out what the old one asked.
    connect(engine, &QWebEngineView::urlChanged, this, [this, engine](const QUrl &url) {
        for (const Question &question : m_waiting)
            if (question.view == engine && SitePermissions::siteOf(url) != question.site) {
                forget(engine);
                return;
            }
    });
    // The page area hides every page but the one in front.
    engine->installEventFilter(this);
}

void ExternalSchemes::requested(TBrowserHost *engine, const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    // The scheme was lowercased above, so "FILE:" is caught like "file:".
    if (neverHandedOut(scheme))
        return;
    // A page with a live bar gets no second one; a Question whose bar is already gone does not
    // block.
    for (const Question &question : m_waiting)
        if (question.view == engine && question.bar)
            return;
    // The document that asked: a frame's link is its page's.
    const QUrl site = engine->page()->url();
    const std::optional<SchemeHandlers::Handler> handler = SchemeHandlers::handlerFor(scheme);
    // Only a remembered true skips the question; no answer, a remembered false, or a scheme with
    // no program all lead to ask.
    if (handler && m_remembered.answer(site, permissionWord(scheme)).value_or(false)) {
        handOut(link, *handler);
        return;
    }
    ask(engine, site, link, handler);
}

void ExternalSchemes::ask(TBrowserHost *engine, const QUrl &site, const QUrl &link,
                          const std::optional<SchemeHandlers::Handler> &handler)
{
    const QString scheme = link.scheme().toLower();
    const QString text = handler
                             ? tr("%1 wants to open a \"%2:\" link with %3.").arg(siteText(site), scheme, handler->name)
                             : tr("%1 wants to open a \"%2:\" link, but no program is set to open such links.")
                                   .arg(siteText(site), scheme);
    auto *bar = new NoticeBar(text);
    bar->setObjectName(QStringLiteral("ExternalSchemeBar"));
    if (handler) {
        QCheckBox *always = bar->addCheckBox(tr("Always allow for this site and scheme"));
        // A page with no host of its own (a local file) has nothing to remember it by.
        always->setEnabled(!SitePermissions::siteOf(site).isEmpty());
        QPushButton *open = bar->addButton(tr("&Open"));
        // The handler is copied into the lambda; when the box is checked the answer is remembered
        // before the program is started.
        connect(open, &QPushButton::clicked, this, [this, site, link, handler = *handler, always] {
            if (always->isChecked())
                m_remembered.remember(site, permissionWord(link.scheme()), true);
            handOut(link, handler);
        });
    }
    bar->addButton(tr("&Cancel"));
    // Recorded before the bar is added, so the event filter and forget see it at once.
    m_waiting.push_back({engine, bar, SitePermissions::siteOf(site)});
    connect(bar, &NoticeBar::finished, this,
            [this, bar] { std::erase_if(m_waiting, [bar](const Question &question) { return question.bar == bar; }); });
    m_notices->add(bar);
    // A bar raised for a page behind the others starts hidden; the event filter shows it when its
    // page comes forward.
    bar->setVisible(!engine->isHidden());
}

void ExternalSchemes::handOut(const QUrl &link, const SchemeHandlers::Handler &handler)
{
    // A mailto link goes out as MailMessageUrl rewrites it; any other scheme goes as it came.
    const bool mail = link.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    if (SchemeHandlers::start(handler, mail ? BrowserUtilities::MailMessageUrl(link) : link))
        return;
    // A failed start gets a bar of its own, recorded in no Question, so it is not tied to a page.
    auto *failed = new NoticeBar(tr("%1 could not be started.").arg(handler.name));
    failed->setObjectName(QStringLiteral("ExternalSchemeFailed"));
    m_notices->add(failed);
}

void ExternalSchemes::forget(const QObject *view)
{
    std::vector<Question> left;
    for (Question &question : m_waiting) {
        if (question.view != view) {
            left.push_back(question);
            continue;
        }
        if (question.bar) {
            // Disconnected first, so the bar's finished signal cannot edit m_waiting while it is
            // being rebuilt here.
            question.bar->disconnect(this);
            question.bar->dismiss();
        }
    }
    m_waiting = std::move(left);
}

bool ExternalSchemes::eventFilter(QObject *watched, QEvent *event)
{
    // These events follow the page area hiding and showing the page; returning false lets the
    // event go on to the page.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        for (const Question &question : m_waiting)
            if (question.view == watched && question.bar)
                question.bar->setVisible(!question.view->isHidden());
    return false;
}
