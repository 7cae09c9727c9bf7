#include "CertificateErrors.h"

#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/HostDisplay.h"
#include "widgets/PageCover.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>

namespace {
const QString kCoverName = QStringLiteral("CertificateErrorCover");
} // namespace

CertificateErrors::CertificateErrors(Pages &pages, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
{
}

QString CertificateErrors::troubleLabel()
{
    return tr("Certificate error");
}

void CertificateErrors::attach(TBrowserHost *engine)
{
    connect(engine->page(), &QWebEnginePage::certificateError, this,
            [this, engine](const QWebEngineCertificateError &error) { failed(engine, error); });
    connect(engine, &TWebBrowser::BeforeNavigate2, this,
            [this, engine](TWebBrowser *, const QString &url) { navigating(engine, QUrl(url)); });
    connect(engine, &QObject::destroyed, this, [this, engine] { m_pageAddress.remove(engine); });
}

QString CertificateErrors::exceptionKey(const QWebEngineCertificateError &error)
{
    // The engine keeps a passed certificate per host, whatever the port: so
    // does this key. Another certificate, or another fault in it, is asked
    // about again.
    const QList<QSslCertificate> chain = error.certificateChain();
    const QByteArray leaf = chain.isEmpty() ? QByteArray() : chain.first().digest(QCryptographicHash::Sha256).toHex();
    return QStringLiteral("%1 %2 %3")
        .arg(error.url().host(QUrl::FullyEncoded).toLower())
        .arg(int(error.type()))
        .arg(QString::fromLatin1(leaf));
}

QString CertificateErrors::errorText(const QWebEngineCertificateError &error)
{
    using E = QWebEngineCertificateError;
    QString text;
    switch (error.type()) {
    case E::CertificateCommonNameInvalid:
        text = tr("the certificate was issued for another host name");
        break;
    case E::CertificateDateInvalid:
        text = tr("the certificate has expired or is not valid yet");
        break;
    case E::CertificateAuthorityInvalid:
        text = tr("the certificate was not issued by an authority this system trusts");
        break;
    case E::CertificateRevoked:
        text = tr("the certificate has been revoked");
        break;
    case E::CertificateWeakSignatureAlgorithm:
    case E::CertificateWeakKey:
        text = tr("the certificate is protected by weak cryptography");
        break;
    default:
        text = tr("the certificate is not valid");
        break;
    }
    QString engineText = error.description().trimmed();
    if (engineText.endsWith(QLatin1Char('.')))
        engineText.chop(1);
    if (!engineText.isEmpty())
        text += QStringLiteral(" (") + engineText + QLatin1Char(')');
    return text;
}

void CertificateErrors::failed(TBrowserHost *engine, const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError answer = error;
    if (error.isOverridable() && m_passed.contains(exceptionKey(error))) {
        answer.acceptCertificate();
        return;
    }
    answer.rejectCertificate();
    // A page sent somewhere without the navigation hook hearing of it is
    // taken to have failed as a whole: never shown silently.
    const bool wholePage = !m_pageAddress.contains(engine) || error.url() == m_pageAddress.value(engine);
    if (wholePage && m_pages.PageOfEngine(engine) && !m_pages.Closing())
        showCover(engine, error);
}

void CertificateErrors::showCover(TBrowserHost *engine, const QWebEngineCertificateError &error)
{
    m_pages.PageOfEngine(engine)->Trouble = troubleLabel();
    m_pages.RebuildTabs();

    const QUrl url = error.url();
    const QString host = HostDisplay::displayHost(url.host());
    QString text = tr("%1 was not loaded: %2.\n\nSomeone may be posing as %1 to read or change what you send to it "
                      "and what it sends you.")
                       .arg(host, errorText(error));
    if (error.isOverridable())
        text += tr("\n\nIf you trust this connection anyway, you can continue to the site. The exception is for "
                   "this certificate on %1, on every port of that host, until the program is closed.")
                    .arg(host);
    else
        text += tr("\n\nThis error cannot be passed over: the site cannot be shown.");
    delete engine->findChild<PageCover *>(kCoverName, Qt::FindDirectChildrenOnly);
    auto *cover = new PageCover(tr("The connection to %1 is not secure").arg(host), text, engine);
    cover->setObjectName(kCoverName);
    // Away from the site: to the page before it, or to a blank one when the
    // site was the first thing this page was sent to.
    connect(cover->addButton(tr("Go Back")), &QPushButton::clicked, engine, [engine] {
        if (engine->page()->history()->canGoBack())
            engine->page()->triggerAction(QWebEnginePage::Back);
        else
            engine->page()->load(QUrl(QStringLiteral("about:blank")));
    });
    if (error.isOverridable()) {
        const QString key = exceptionKey(error);
        connect(cover->addButton(tr("Continue to %1 (unsafe)").arg(host)), &QPushButton::clicked, this,
                [this, engine, key, url] {
                    m_passed.insert(key);
                    engine->page()->load(url);
                });
    }
}

void CertificateErrors::navigating(TBrowserHost *engine, const QUrl &url)
{
    m_pageAddress.insert(engine, url);
    if (auto *cover = engine->findChild<PageCover *>(kCoverName, Qt::FindDirectChildrenOnly)) {
        cover->setObjectName(QString());
        cover->hide();
        cover->deleteLater(); // the navigation may come from its own button
    }
    TMyBrowser *page = m_pages.PageOfEngine(engine);
    if (page && page->Trouble == troubleLabel()) {
        page->Trouble.clear();
        m_pages.RebuildTabs();
    }
}
