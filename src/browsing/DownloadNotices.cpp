#include "DownloadNotices.h"

#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QEvent>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// How long a "Save…" waits for the download it started.
constexpr qint64 kApprovalMs = 10000;
// The most of a name a bar shows; the rest is elided in the middle.
constexpr int kShownNameLength = 80;

QString siteText(const QUrl &page)
{
    const QString site = HostDisplay::displaySite(page);
    return site.isEmpty() ? QObject::tr("This page") : site;
}

QString shownName(const QString &name)
{
    if (name.size() <= kShownNameLength)
        return name;
    return name.left(kShownNameLength / 2) + QChar(0x2026) + name.right(kShownNameLength / 2 - 1);
}

} // namespace

DownloadNotices::DownloadNotices(NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
{
    m_clock.start();
}

DownloadNotices::~DownloadNotices()
{
    // Bars outlive us in the notice area; they must not call back.
    for (const Notice &notice : std::as_const(m_shown))
        if (notice.bar)
            notice.bar->disconnect(this);
}

void DownloadNotices::add(QWebEngineView *view, const QUrl &url, const QString &name)
{
    if (!view || m_quiet.contains(view))
        return;
    if (!m_watched.contains(view)) {
        m_watched.insert(view);
        connect(view, &QObject::destroyed, this, &DownloadNotices::forget);
        // The page area hides every page but the one in front.
        view->installEventFilter(this);
    }
    // Asking again changes the bar that is there; it never adds another.
    Notice &notice = m_shown[view];
    notice.url = url;
    notice.name = name;
    ++notice.count;
    showNotice(view, notice);
}

void DownloadNotices::showNotice(QWebEngineView *view, Notice &notice)
{
    const QString site = siteText(view->url());
    const QString text = notice.count == 1
                             ? tr("%1 started downloading \u201c%2\u201d by itself.").arg(site, shownName(notice.name))
                             : tr("%1 started %2 downloads by itself, the last \u201c%3\u201d.")
                                   .arg(site)
                                   .arg(notice.count)
                                   .arg(shownName(notice.name));
    if (notice.bar) {
        notice.bar->setText(text);
        return;
    }
    auto *bar = new NoticeBar(text);
    bar->setObjectName(QStringLiteral("DownloadNotice"));
    QPushButton *save = bar->addButton(tr("&Save\u2026"));
    QPushButton *dismiss = bar->addButton(tr("&Dismiss"));
    connect(save, &QPushButton::clicked, this, [this, view] { this->save(view); });
    connect(dismiss, &QPushButton::clicked, this, [this, view] { this->dismiss(view); });
    connect(bar, &NoticeBar::dismissed, this, [this, view] { this->dismiss(view); });
    notice.bar = bar;
    m_notices->add(bar);
    bar->setVisible(!view->isHidden());
}

void DownloadNotices::save(QWebEngineView *view)
{
    const Notice notice = m_shown.take(view);
    m_approved.removeIf(
        [this](const Approval &approval) { return !approval.view || m_clock.elapsed() - approval.at > kApprovalMs; });
    m_approved.append({view, notice.url, m_clock.elapsed()});
    view->page()->download(notice.url, notice.name);
}

void DownloadNotices::dismiss(QWebEngineView *view)
{
    if (!m_shown.contains(view))
        return;
    m_shown.remove(view);
    m_quiet.insert(view);
}

bool DownloadNotices::takeApproval(const QWebEngineView *view, const QUrl &url)
{
    for (qsizetype i = 0; i < m_approved.size(); ++i) {
        const Approval &approval = m_approved.at(i);
        if (approval.view == view && approval.url == url) {
            const bool fresh = m_clock.elapsed() - approval.at <= kApprovalMs;
            m_approved.removeAt(i);
            return fresh;
        }
    }
    return false;
}

NoticeBar *DownloadNotices::barFor(const QWebEngineView *view) const
{
    return m_shown.value(view).bar;
}

bool DownloadNotices::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        if (auto *view = qobject_cast<QWebEngineView *>(watched))
            if (NoticeBar *bar = barFor(view))
                bar->setVisible(!view->isHidden());
    return false;
}

void DownloadNotices::forget(const QObject *view)
{
    const auto key = static_cast<const QWebEngineView *>(view);
    if (NoticeBar *bar = m_shown.take(key).bar) {
        bar->disconnect(this);
        bar->deleteLater();
    }
    m_quiet.remove(view);
    m_watched.remove(view);
}
