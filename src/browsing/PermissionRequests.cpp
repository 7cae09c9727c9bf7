#include "PermissionRequests.h"

#include "host/BrowserHost.h"
#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QEvent>
#include <QPushButton>

namespace {

using Feature = QWebEnginePage::Feature;

QString siteText(const QUrl &origin)
{
    const QString site = HostDisplay::displaySite(origin);
    return site.isEmpty() ? QObject::tr("This page") : site;
}

} // namespace

PermissionRequests::PermissionRequests(NoticeArea *notices, UserStore &store, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
    , m_remembered(store)
{
}

PermissionRequests::~PermissionRequests()
{
    // Bars outlive us in the notice area; they must not call back.
    for (const Request &request : m_waiting)
        if (request.bar)
            request.bar->disconnect(this);
}

QString PermissionRequests::featureName(Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return QStringLiteral("Notifications");
    case QWebEnginePage::Geolocation:
        return QStringLiteral("Geolocation");
    case QWebEnginePage::MediaAudioCapture:
        return QStringLiteral("Microphone");
    case QWebEnginePage::MediaVideoCapture:
        return QStringLiteral("Camera");
    case QWebEnginePage::MediaAudioVideoCapture:
        return QStringLiteral("Camera and Microphone");
    case QWebEnginePage::MouseLock:
        return QStringLiteral("Pointer Lock");
    case QWebEnginePage::DesktopVideoCapture:
        return QStringLiteral("Screen Sharing");
    case QWebEnginePage::DesktopAudioVideoCapture:
        return QStringLiteral("Screen and Audio Sharing");
    }
    return {};
}

QString PermissionRequests::featureText(Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return tr("show notifications");
    case QWebEnginePage::Geolocation:
        return tr("know your location");
    case QWebEnginePage::MediaAudioCapture:
        return tr("use your microphone");
    case QWebEnginePage::MediaVideoCapture:
        return tr("use your camera");
    case QWebEnginePage::MediaAudioVideoCapture:
        return tr("use your camera and microphone");
    case QWebEnginePage::MouseLock:
        return tr("hide and lock your mouse pointer");
    case QWebEnginePage::DesktopVideoCapture:
        return tr("share your screen");
    case QWebEnginePage::DesktopAudioVideoCapture:
        return tr("share your screen and its sound");
    }
    return {};
}

void PermissionRequests::attach(TBrowserHost *engine)
{
    QWebEnginePage *page = engine->page();
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this, engine](const QUrl &origin, Feature feature) { requested(engine, origin, feature); });
    connect(page, &QWebEnginePage::featurePermissionRequestCanceled, this,
            [this, page](const QUrl &origin, Feature feature) { cancel(page, origin, feature); });
    // The document that asked is on its way out.
    connect(page, &QWebEnginePage::loadStarted, this, [this, page] { denyWaiting(page); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] { denyWaiting(page); });
    connect(page, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
    connect(engine, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
    // The page area hides every page but the one in front.
    engine->installEventFilter(this);
}

void PermissionRequests::requested(QWebEngineView *view, const QUrl &origin, Feature feature)
{
    QWebEnginePage *page = view->page();
    const QString name = featureName(feature);
    if (name.isEmpty()) {
        page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
        return;
    }
    if (const std::optional<bool> known = m_remembered.answer(origin, name)) {
        page->setFeaturePermission(
            origin, feature, *known ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
        return;
    }
    // One answer serves every request of the same page, site and feature.
    for (const Request &request : m_waiting)
        if (request.page == page && request.origin == origin && request.feature == feature)
            return;
    ask(view, origin, feature);
}

void PermissionRequests::ask(QWebEngineView *view, const QUrl &origin, Feature feature)
{
    auto *bar = new NoticeBar(tr("%1 wants to %2.").arg(siteText(origin), featureText(feature)));
    bar->setObjectName(QStringLiteral("PermissionBar"));
    QCheckBox *remember = bar->addCheckBox(tr("&Remember"));
    // A site with no host of its own (a local file) has nothing to remember it by.
    remember->setEnabled(!SitePermissions::siteOf(origin).isEmpty());
    QPushButton *allow = bar->addButton(tr("&Allow"));
    QPushButton *deny = bar->addButton(tr("&Deny"));
    connect(allow, &QPushButton::clicked, this, [this, bar, remember] { answer(bar, true, remember->isChecked()); });
    connect(deny, &QPushButton::clicked, this, [this, bar, remember] { answer(bar, false, remember->isChecked()); });
    // Closed without a choice: denied this time, nothing remembered.
    connect(bar, &NoticeBar::dismissed, this, [this, bar] { answer(bar, false, false); });
    m_waiting.push_back({view->page(), view, origin, feature, bar});
    m_notices->add(bar);
    bar->setVisible(!view->isHidden());
}

void PermissionRequests::answer(NoticeBar *bar, bool allow, bool remember)
{
    const auto it =
        std::find_if(m_waiting.begin(), m_waiting.end(), [bar](const Request &request) { return request.bar == bar; });
    if (it == m_waiting.end())
        return;
    const Request request = *it;
    m_waiting.erase(it);
    if (remember)
        m_remembered.remember(request.origin, featureName(request.feature), allow);
    if (request.page)
        request.page->setFeaturePermission(request.origin, request.feature,
                                           allow ? QWebEnginePage::PermissionGrantedByUser
                                                 : QWebEnginePage::PermissionDeniedByUser);
}

void PermissionRequests::denyWaiting(const QWebEnginePage *page)
{
    std::vector<Request> left;
    std::vector<Request> denied;
    for (Request &request : m_waiting)
        (request.page == page ? denied : left).push_back(request);
    m_waiting = std::move(left);
    for (const Request &request : denied) {
        if (request.bar) {
            request.bar->disconnect(this);
            request.bar->dismiss();
        }
        if (request.page)
            request.page->setFeaturePermission(request.origin, request.feature, QWebEnginePage::PermissionDeniedByUser);
    }
}

void PermissionRequests::forget(const QObject *pageOrView)
{
    std::vector<Request> left;
    for (Request &request : m_waiting) {
        if (request.page && request.page != pageOrView && request.view != pageOrView) {
            left.push_back(request);
            continue;
        }
        if (request.bar) {
            request.bar->disconnect(this);
            request.bar->dismiss();
        }
    }
    m_waiting = std::move(left);
}

void PermissionRequests::cancel(const QWebEnginePage *page, const QUrl &origin, Feature feature)
{
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Request &request) {
        return request.page == page && request.origin == origin && request.feature == feature;
    });
    if (it == m_waiting.end())
        return;
    QPointer<NoticeBar> bar = it->bar;
    m_waiting.erase(it);
    if (bar) {
        bar->disconnect(this);
        bar->dismiss();
    }
}

NoticeBar *PermissionRequests::barFor(const QWebEngineView *view) const
{
    for (const Request &request : m_waiting)
        if (request.view == view && request.bar)
            return request.bar;
    return nullptr;
}

void PermissionRequests::showBarsOf(const QWebEngineView *view)
{
    for (const Request &request : m_waiting)
        if (request.view == view && request.bar)
            request.bar->setVisible(!view->isHidden());
}

bool PermissionRequests::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        if (auto *view = qobject_cast<QWebEngineView *>(watched))
            showBarsOf(view);
    return false;
}
