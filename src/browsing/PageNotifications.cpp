#include "PageNotifications.h"

#include "host/EngineProfile.h"
#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const char *const kSiteProperty = "notificationSite";
const char *const kTagProperty = "notificationTag";

QString siteOf(const QWebEngineNotification &notification)
{
    return notification.origin().toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                          QUrl::RemoveFragment);
}

QString bounded(const QString &text, int most)
{
    return text.size() > most ? text.left(most) + QStringLiteral("…") : text;
}

} // namespace

PageNotifications::PageNotifications(NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
{
    m_clock.start();
    QPointer<PageNotifications> self(this);
    browserProfile()->setNotificationPresenter([self](std::unique_ptr<QWebEngineNotification> notification) {
        if (self)
            self->present(std::move(notification));
    });
}

PageNotifications::~PageNotifications()
{
    browserProfile()->setNotificationPresenter({});
}

void PageNotifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    if (!desktopHasService()) {
        showAsNotice(std::move(notification));
        return;
    }
    // However often a site calls, the desktop hears from it a few times
    // in a while; the rest are dropped.
    const QString site = siteOf(*notification);
    const qint64 now = m_clock.elapsed();
    QList<qint64> &recent = m_recent[site];
    recent.removeIf([now](qint64 at) { return now - at > kShownMs; });
    if (recent.size() >= kMostPerSite)
        return;
    recent.append(now);
    showOnDesktop(*notification);
    notification->show(); // the page hears that it was shown
}

bool PageNotifications::desktopHasService()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

void PageNotifications::showOnDesktop(const QWebEngineNotification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    const QString site = HostDisplay::displayHost(notification.origin().host());
    const QString message = bounded(notification.message(), kMostText);
    call << QStringLiteral("Browser Tavex") << quint32(0) << QStringLiteral("browser-tavex")
         << bounded(notification.title(), kMostText)
         << (site.isEmpty() ? message : site + QStringLiteral(": ") + message) << QStringList() << QVariantMap()
         << qint32(-1);
    QDBusConnection::sessionBus().asyncCall(call);
}

void PageNotifications::showAsNotice(std::unique_ptr<QWebEngineNotification> notification)
{
    const QString site = siteOf(*notification);
    const QString tag = notification->tag();
    // A notification with the tag of one still shown takes its place; past
    // the few a site may show at once, its oldest goes.
    QList<NoticeBar *> ofSite;
    for (NoticeBar *bar : m_notices->bars()) {
        if (bar->isHidden() || bar->property(kSiteProperty).toString() != site)
            continue;
        if (!tag.isEmpty() && bar->property(kTagProperty).toString() == tag)
            bar->dismiss();
        else
            ofSite.append(bar);
    }
    for (qsizetype i = 0; i + kMostPerSite <= ofSite.size(); ++i)
        ofSite.at(i)->dismiss();

    QString text = bounded(notification->title(), kMostText);
    if (!notification->message().isEmpty())
        text += QStringLiteral(" — ") + bounded(notification->message(), kMostText);
    const QString host = HostDisplay::displayHost(notification->origin().host());
    auto *bar = new NoticeBar(host.isEmpty() ? text : host + QStringLiteral(": ") + text);
    bar->setObjectName(QStringLiteral("PageNotification"));
    bar->setProperty(kSiteProperty, site);
    bar->setProperty(kTagProperty, tag);
    // The bar holds the notification: the page hears when it closes, and
    // can close it itself.
    QWebEngineNotification *held = notification.release();
    held->setParent(bar);
    connect(held, &QWebEngineNotification::closed, bar, &NoticeBar::dismiss);
    connect(bar, &NoticeBar::finished, held, [held] { held->close(); });
    QTimer::singleShot(kShownMs, bar, &NoticeBar::dismiss);
    m_notices->add(bar);
    held->show();
}
