#include "BrowserHost.h"

#include "BrowserUtilities.h"
#include "ResourceBlocker.h"
#include "platform/HistoryStore.h"

#include <QLocale>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {
const QString kCredit = QStringLiteral(" from: https://browser-tavex.invalid/");
} // namespace

TBrowserHost::TBrowserHost(QWidget *parent)
    : TWebBrowser(parent)
    , UserAgent(defaultUserAgent())
    , m_blocker(new ResourceBlocker(this))
{
    page()->setUrlRequestInterceptor(m_blocker);
    // User-interface options show from the next document on.
    connect(this, &TWebBrowser::BeforeNavigate2, this, [this] { applyUserInterfaceOptions(); });
    SetDownloadOptions({DownloadControl::DLCTL_DLIMAGES, DownloadControl::DLCTL_VIDEOS,
                        DownloadControl::DLCTL_BGSOUNDS});
    SetUserInterfaceOptions({});
    // Every page host writes what it finished loading into the history.
    connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        const QUrl url = page()->url();
        if (ok && (url.scheme().startsWith(QLatin1String("http")) || url.isLocalFile()))
            HistoryStore::user().recordVisit(url.toString(), page()->title());
    });
}

TBrowserHost::~TBrowserHost()
{
    if (VisualEffects.DisableSounds)
        BrowserUtilities::SetNavigatingSound(false);
    if (m_registeredUserAgent)
        BrowserUtilities::RemoveUserAgentToken(UserAgent);
    // Only the host that set a proxy takes it away again: closing any other
    // page must not wipe it.
    if (m_appliedProxy)
        BrowserUtilities::ApplyProxy(QString());
}

QString TBrowserHost::creditSuffix()
{
    return kCredit;
}

QString TBrowserHost::defaultUserAgent()
{
    return QStringLiteral("BrowserHost ") + QLocale().toString(14.52, 'f', 2) + kCredit;
}

QString TBrowserHost::About() const
{
    return QStringLiteral("Browser host control") + kCredit;
}

void TBrowserHost::ConfigureAsFirstPage()
{
    SetUserInterfaceOptions({UserInterface::FLAT_SCROLLBAR, UserInterface::ENABLE_FORMS_AUTOCOMPLETE,
                             UserInterface::ENABLE_INPLACE_NAVIGATION, UserInterface::IME_ENABLE_RECONVERSION,
                             UserInterface::THEME});
    UserAgent = QStringLiteral("Browser Tavex 1.0");
    MessagesBoxes.InternalErrMsg = false;
    PrintOptions.Margins = {19.05, 19.05, 19.05, 19.05};
    PrintOptions.Header = QStringLiteral("&w&bPage &p of &P");
    PrintOptions.Footer = QStringLiteral("&u&b&d");
    PrintOptions.Orientation = TPrintOrientationOption::poPortrait;
}

void TBrowserHost::Loaded()
{
    BrowserUtilities::RegisterUserAgentToken(UserAgent);
    m_registeredUserAgent = true;
    SetDownloadOptions(m_downloadOptions);
    SetUserInterfaceOptions(m_userInterfaceOptions);
    if (!ProxySettings.Server.isEmpty()) {
        BrowserUtilities::ApplyProxy(ProxySettings.Server + QLatin1Char(':') + QString::number(ProxySettings.Port));
        m_appliedProxy = true;
    }
    if (VisualEffects.DisableSounds)
        BrowserUtilities::SetNavigatingSound(true);
}

void TBrowserHost::NavigateUrl(const QString &url)
{
    if (!url.trimmed().isEmpty())
        Navigate2(url);
}

void TBrowserHost::SetDownloadOptions(const TDownloadControlOptions &value)
{
    m_downloadOptions = value;
    m_downloadFlags = downloadFlagWord(value);
    applyDownloadOptions();
}

void TBrowserHost::applyDownloadOptions()
{
    using D = DownloadControl;
    const TDownloadControlOptions &o = m_downloadOptions;
    QWebEngineSettings *settings = page()->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, o.contains(D::DLCTL_DLIMAGES));
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !o.contains(D::DLCTL_NO_SCRIPTS));
    const bool noObjects = o.contains(D::DLCTL_NO_JAVA) || o.contains(D::DLCTL_NO_RUNACTIVEXCTLS);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, !noObjects);
    const bool noVideos = !o.contains(D::DLCTL_VIDEOS);
    const bool noSounds = !o.contains(D::DLCTL_BGSOUNDS);
    // Without video or sound nothing plays by itself either.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, noVideos || noSounds);
    m_blocker->setBlocked(noVideos, noSounds, noObjects);
}

void TBrowserHost::applyUserInterfaceOptions()
{
    page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars,
                                     !m_userInterfaceOptions.contains(UserInterface::SCROLL_NO));
}

void TBrowserHost::SetUserInterfaceOptions(const TUserInterfaceOptions &value)
{
    m_userInterfaceOptions = value;
    m_userInterfaceFlags = userInterfaceFlagWord(value);
}
