#include "PageNotifications.h"

#include "host/EngineProfile.h"
#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

} // namespace

PageNotifications::PageNotifications(NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
{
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
    if (!showOnDesktop(*notification))
        showAsNotice(*notification);
    notification->show(); // the page hears that it was shown
}

bool PageNotifications::showOnDesktop(const QWebEngineNotification &notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    const QString site = HostDisplay::displayHost(notification.origin().host());
    call << QStringLiteral("Browser Tavex") << quint32(0) << QStringLiteral("browser-tavex") << notification.title()
         << (site.isEmpty() ? notification.message() : site + QStringLiteral(": ") + notification.message())
         << QStringList() << QVariantMap() << qint32(-1);
    bus.asyncCall(call);
    return true;
}

void PageNotifications::showAsNotice(const QWebEngineNotification &notification)
{
    QString text = notification.title();
    if (!notification.message().isEmpty())
        text += QStringLiteral(" — ") + notification.message();
    const QString site = HostDisplay::displayHost(notification.origin().host());
    auto *bar = new NoticeBar(site.isEmpty() ? text : site + QStringLiteral(": ") + text);
    bar->setObjectName(QStringLiteral("PageNotification"));
    m_notices->add(bar);
}
