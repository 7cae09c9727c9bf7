#include "PopupBlocker.h"

#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/Messages.h"
#include "widgets/NoticeBar.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>

PopupBlocker::PopupBlocker(Pages &pages, NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_notices(notices)
{
}

PopupBlocker::~PopupBlocker()
{
    // Bars outlive us in the notice area; they must not call back.
    for (const Blocked &blocked : std::as_const(m_blocked))
        if (blocked.bar)
            blocked.bar->disconnect(this);
}

void PopupBlocker::attach(TBrowserHost *engine)
{
    connect(engine, &TWebBrowser::PopupBlocked, this,
            [this, engine](TWebBrowser *, const QUrl &url) { blocked(engine, url); });
    // A closed page's engine has its signals blocked; destroyed still comes.
    connect(engine, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
    engine->installEventFilter(this);
}

NoticeBar *PopupBlocker::barFor(const TBrowserHost *engine) const
{
    return m_blocked.value(engine).bar;
}

bool PopupBlocker::openable(const QUrl &url)
{
    // What a page names reaches no local file or other program through us.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void PopupBlocker::blocked(TBrowserHost *engine, const QUrl &url)
{
    if (!m_pages.PageOfEngine(engine) || m_pages.Closing())
        return;
    Blocked &blocked = m_blocked[engine];
    blocked.count = std::min(blocked.count + 1, kMostCounted);
    blocked.last = url;
    const QString text = blocked.count == 1 ? tr("This page tried to open a pop-up window; it was blocked.")
                                            : tr("This page tried to open %1%2 pop-up windows; they were blocked.")
                                                  .arg(blocked.count)
                                                  .arg(blocked.count == kMostCounted ? QStringLiteral("+") : QString());
    if (!blocked.bar) {
        auto *bar = new NoticeBar(text);
        bar->setObjectName(QStringLiteral("PopupBar"));
        QPushButton *openButton = bar->addButton(tr("&Open"));
        openButton->setObjectName(QStringLiteral("PopupOpen"));
        connect(openButton, &QPushButton::clicked, this, [this, engine] { open(engine); });
        // Closed, the bar starts counting again at the next pop-up.
        connect(bar, &NoticeBar::finished, this, [this, engine] { m_blocked.remove(engine); });
        blocked.bar = bar;
        m_notices->add(bar);
        bar->setVisible(!engine->isHidden());
    }
    blocked.bar->setText(text);
    blocked.bar->findChild<QPushButton *>(QStringLiteral("PopupOpen"))->setEnabled(openable(url));
}

void PopupBlocker::open(TBrowserHost *engine)
{
    const QUrl url = m_blocked.value(engine).last;
    m_blocked.remove(engine);
    if (!openable(url) || !m_pages.PageOfEngine(engine))
        return;
    Messages::runGuarded(m_notices->window(), [&] {
        m_pages.NewPage();
        m_pages.ActiveEngine()->Navigate(url.toString());
    });
}

void PopupBlocker::forget(const QObject *engine)
{
    const Blocked blocked = m_blocked.take(engine);
    if (blocked.bar) {
        blocked.bar->disconnect(this);
        blocked.bar->dismiss();
    }
}

bool PopupBlocker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        const auto it = m_blocked.constFind(watched);
        if (it != m_blocked.cend() && it->bar)
            it->bar->setVisible(event->type() == QEvent::ShowToParent);
    }
    return QObject::eventFilter(watched, event);
}
