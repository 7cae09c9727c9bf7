/*
 * Tests how the browser handles site permission requests. SitePermissions names a site by scheme,
 * host and port, and keeps allow or deny answers per feature in a UserStore. The window's notice
 * area shows a permission bar that answers the page and can remember the answer. One MainWindow
 * serves every slot: it is made in initTestCase, and most tests close the pages they opened. Each
 * Site runs its own local server on a fresh port, so answers stored in the shared user store by
 * one test never match the origin of another.
 */
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "browsing/PermissionRequests.h"
#include "host/BrowserHost.h"
#include "platform/SitePermissions.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPushButton>

#include <memory>

namespace {

// A page that asks to show notifications when told to and keeps the answer
// where a script can read it.
const QByteArray kAskingPage = R"(<html><head><title>Asking</title><script>
window.answer = 'none';
function ask() {
  window.answer = 'waiting';
  Notification.requestPermission().then(r => { window.answer = r; });
}
</script></head><body>asks</body></html>)";

// One site: a server of its own on 127.0.0.1, so every site is new to the engine.
struct Site
{
    // The server is owned by the Site, so it stops listening when the Site goes out of scope at
    // the end of a test.
    QHttpServer server;
    // Set from listen; 0 means listening failed, and the page loads in openInNewPage then fail.
    quint16 port = 0;

    Site()
    {
        server.route("/ask", [] { return QHttpServerResponse("text/html", kAskingPage); });
        server.route("/other", [] { return QHttpServerResponse("text/html", "<html><body>other</body></html>"); });
        // With no port given, a free local port is picked, so two Sites made in the same test,
        // such as site and otherSite, are two different origins.
        port = server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path = QStringLiteral("/ask")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    QUrl origin() const { return QUrl(url(QString())); }
};

// Reads what kAskingPage keeps: 'none' before ask, 'waiting' while the request is open, then the
// result of requestPermission, such as 'granted' or 'denied'.
QString pageAnswer(TBrowserHost *engine)
{
    return EngineWaits::evaluate(*engine, QStringLiteral("window.answer")).toString();
}

// The script ends in 1 so that the evaluation yields a plain value at once; the request resolves
// later, so callers poll pageAnswer or the bars with QTRY.
void ask(TBrowserHost *engine)
{
    EngineWaits::evaluate(*engine, QStringLiteral("ask(); 1"));
}

// The permission bars showing now.
QList<NoticeBar *> permissionBars(const MainWindow &w)
{
    // Only the window's notice area is searched; bars of other kinds, such as PageNotification,
    // are left out by their object name.
    QList<NoticeBar *> found;
    // A bar whose page is not in front stays in the list but is hidden, so it is skipped here and
    // only the front page's request counts.
    for (NoticeBar *bar : w.notices()->bars())
        if (bar->objectName() == QLatin1String("PermissionBar") && !bar->isHidden())
            found << bar;
    return found;
}

// Buttons may carry '&' shortcut markers, so these are removed before the compare; returns nullptr
// if no text matches, which callers that click at once take as never happening.
QPushButton *button(NoticeBar *bar, const QString &text)
{
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

} // namespace

// All slots share m_window, so a bar or an extra page left behind by one test would change the
// counts that the next test checks.
class TestPermissions : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

    // Opens a new tab each time, so each test's page becomes the front page and its bar is the one
    // that shows; returns nullptr when the load fails, and callers QVERIFY it.
    TBrowserHost *openInNewPage(const QString &url)
    {
        m_window->pages().NewPage();
        TBrowserHost *engine = m_window->pages().ActiveEngine();
        if (!EngineWaits::loadAndWait(*engine, url))
            return nullptr;
        return engine;
    }

private slots:
    // Made once for the whole run and freed in cleanupTestCase.
    void initTestCase() { m_window = Fixture::window(); }
    void cleanupTestCase() { m_window.reset(); }

    void sitesAreNamedBySchemeHostAndPort_data();
    void sitesAreNamedBySchemeHostAndPort();
    void storedAnswersAreReadBack();
    void barAnswersAndRemembersPerSite_data();
    void barAnswersAndRemembersPerSite();
    void rememberedAnswerIsGivenWithoutAsking_data();
    void rememberedAnswerIsGivenWithoutAsking();
    void unansweredRequestIsDeniedWhenThePageMovesOn();
    void barShowsOnlyWhileItsPageIsInFront();
    void closingThePageDropsItsBar();
    void anAllowedNotificationReachesTheUser();
    void forgettingAllAnswersAsksAgain();
};

// Rows: path, query and fragment go; host is lowercased; https drops its default port 443 but
// keeps 8443; user info goes; file and about URLs have no site and give an empty string.
void TestPermissions::sitesAreNamedBySchemeHostAndPort_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("site");
    QTest::newRow("path and query dropped") << "http://127.0.0.1:8080/a/b?c#d"
                                            << "http://127.0.0.1:8080";
    QTest::newRow("default port") << "https://Example.ORG/"
                                  << "https://example.org";
    QTest::newRow("user info dropped") << "https://me:pw@example.org:8443/"
                                       << "https://example.org:8443";
    QTest::newRow("local file") << "file:///tmp/a.html"
                                << "";
    QTest::newRow("blank") << "about:blank"
                           << "";
}

void TestPermissions::sitesAreNamedBySchemeHostAndPort()
{
    QFETCH(QString, url);
    QFETCH(QString, site);
    QCOMPARE(SitePermissions::siteOf(QUrl(url)), site);
}

// Answers survive a fresh read of the store, belong to one site and one
// feature, and a value we cannot read means "ask".
void TestPermissions::storedAnswersAreReadBack()
{
    // The process id keeps parallel runs apart, and the file is removed before and after so
    // nothing carries over.
    const QString file =
        QDir::temp().filePath(QStringLiteral("tavex-sitepermissions-%1.json").arg(qApp->applicationPid()));
    QFile::remove(file);
    const QUrl site(QStringLiteral("https://example.org:8443/page"));
    {
        // The inner scope ends this store before a second store reads the same file, so the checks
        // below see what was kept, not what is still in memory.
        UserStore store(file);
        SitePermissions permissions(store);
        QVERIFY(permissions.remember(site, QStringLiteral("Geolocation"), true));
        QVERIFY(permissions.remember(site, QStringLiteral("Notifications"), false));
        // A file URL has no site, so there is nothing to remember under and remember returns
        // false.
        QVERIFY(!permissions.remember(QUrl(QStringLiteral("file:///tmp/x.html")), QStringLiteral("Geolocation"), true));
    }
    UserStore store(file);
    SitePermissions permissions(store);
    // Another path on the same origin finds the same answer, because the lookup uses the site
    // alone.
    QCOMPARE(permissions.answer(QUrl(QStringLiteral("https://example.org:8443/")), QStringLiteral("Geolocation")),
             std::optional<bool>(true));
    // The feature name is written in lower case here yet the stored false is found, so the feature
    // name is matched without regard to case.
    QCOMPARE(permissions.answer(site, QStringLiteral("notifications")), std::optional<bool>(false));
    // The same host on the default port 443 is another site, so nothing is found.
    QCOMPARE(permissions.answer(QUrl(QStringLiteral("https://example.org/")), QStringLiteral("Geolocation")),
             std::nullopt);
    QCOMPARE(permissions.answer(site, QStringLiteral("Camera")), std::nullopt);

    // Both answers of the one site sit under a single key.
    const QStringList keys = store.subKeyNames(StoreKeys::SitePermissions);
    QCOMPARE(keys.size(), 1);
    // A value that is neither allow nor deny, written straight to the store, must read back as
    // nullopt, which means the site is asked.
    store.writeString(StoreKeys::SitePermissions + QLatin1Char('/') + keys.first(), QStringLiteral("Camera"),
                      QStringLiteral("maybe"));
    QCOMPARE(permissions.answer(site, QStringLiteral("Camera")), std::nullopt);
    QVERIFY(permissions.forget(site, QStringLiteral("Geolocation")));
    QCOMPARE(permissions.answer(site, QStringLiteral("Geolocation")), std::nullopt);
    QFile::remove(file);
}

void TestPermissions::barAnswersAndRemembersPerSite_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("remember");
    QTest::newRow("allow, remembered") << true << true;
    QTest::newRow("deny, remembered") << false << true;
    QTest::newRow("allow, this time only") << true << false;
}

// The bar names the site and what it asks; the page sees the answer; with
// "Remember" the next request of the site is answered without a bar, and
// another site is still asked.
void TestPermissions::barAnswersAndRemembersPerSite()
{
    QFETCH(bool, allow);
    QFETCH(bool, remember);
    Site site;
    Site otherSite;
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);

    ask(engine);
    QTRY_COMPARE(permissionBars(*m_window).size(), 1);
    NoticeBar *bar = permissionBars(*m_window).first();
    QVERIFY(bar->isVisible());
    QVERIFY2(bar->text().contains(QStringLiteral("127.0.0.1:%1").arg(site.port)), qPrintable(bar->text()));
    QVERIFY2(bar->text().contains(QStringLiteral("notifications")), qPrintable(bar->text()));
    QCOMPARE(pageAnswer(engine), QStringLiteral("waiting"));

    // The box is set before the click, because the remember choice is read when Allow or Deny is
    // pressed.
    bar->findChild<QCheckBox *>()->setChecked(remember);
    QPushButton *choice = button(bar, allow ? QStringLiteral("Allow") : QStringLiteral("Deny"));
    QVERIFY(choice);
    choice->click();
    const QString expected = allow ? QStringLiteral("granted") : QStringLiteral("denied");
    QTRY_COMPARE(pageAnswer(engine), expected);
    QTRY_VERIFY(permissionBars(*m_window).isEmpty());

    // A fresh reader over the user store shows what the window's own click wrote.
    SitePermissions stored(UserStore::user());
    QCOMPARE(stored.answer(site.origin(), QStringLiteral("Notifications")),
             remember ? std::optional<bool>(allow) : std::nullopt);

    if (remember) {
        // The same site again, in a page of its own: answered at once.
        TBrowserHost *again = openInNewPage(site.url());
        QVERIFY(again);
        ask(again);
        QTRY_COMPARE(pageAnswer(again), expected);
        QVERIFY(permissionBars(*m_window).isEmpty());
    }

    // Another site is asked for itself.
    TBrowserHost *other = openInNewPage(otherSite.url());
    QVERIFY(other);
    ask(other);
    QTRY_COMPARE(permissionBars(*m_window).size(), 1);
    // Dismissing answers the page with denied but stores nothing, as the next check shows.
    permissionBars(*m_window).first()->dismiss();
    QTRY_COMPARE(pageAnswer(other), QStringLiteral("denied"));
    QCOMPARE(stored.answer(otherSite.origin(), QStringLiteral("Notifications")), std::nullopt);

    // Closing from the last index keeps the indices below valid and leaves the first page for the
    // next test.
    while (m_window->pages().PageCount() > 1)
        m_window->pages().ClosePage(m_window->pages().PageCount() - 1);
}

void TestPermissions::rememberedAnswerIsGivenWithoutAsking_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("allowed") << true;
    QTest::newRow("denied") << false;
}

// An answer kept from an earlier run (here written straight to the store)
// is given before the page could be asked.
void TestPermissions::rememberedAnswerIsGivenWithoutAsking()
{
    QFETCH(bool, allow);
    Site site;
    // Stored before the page exists, standing in for an answer from an earlier run.
    QVERIFY(SitePermissions(UserStore::user()).remember(site.origin(), QStringLiteral("Notifications"), allow));
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    ask(engine);
    QTRY_COMPARE(pageAnswer(engine), allow ? QStringLiteral("granted") : QStringLiteral("denied"));
    QVERIFY(permissionBars(*m_window).isEmpty());
    m_window->pages().CloseActivePage();
}

// A request left waiting is denied, and its bar goes, when the page loads
// something else; the site is asked afresh next time.
void TestPermissions::unansweredRequestIsDeniedWhenThePageMovesOn()
{
    Site site;
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    ask(engine);
    QTRY_COMPARE(permissionBars(*m_window).size(), 1);

    // A load on the same origin still counts as moving on: the waiting request is denied and its
    // bar removed.
    QVERIFY(EngineWaits::loadAndWait(*engine, site.url(QStringLiteral("/other"))));
    QTRY_VERIFY(permissionBars(*m_window).isEmpty());
    // The notice area hides as well once it holds no bar.
    QTRY_VERIFY(m_window->notices()->isHidden());
    QCOMPARE(SitePermissions(UserStore::user()).answer(site.origin(), QStringLiteral("Notifications")), std::nullopt);

    QVERIFY(EngineWaits::loadAndWait(*engine, site.url()));
    ask(engine);
    QTRY_COMPARE(permissionBars(*m_window).size(), 1);
    button(permissionBars(*m_window).first(), QStringLiteral("Allow"))->click();
    QTRY_COMPARE(pageAnswer(engine), QStringLiteral("granted"));
    m_window->pages().CloseActivePage();
}

// A page's bar shows while the page is in front and waits, hidden, while
// another page is.
void TestPermissions::barShowsOnlyWhileItsPageIsInFront()
{
    Site site;
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    // Kept so that the asking page can be brought back to the front after the new page has covered
    // it.
    const int asking = m_window->pages().ActiveTabIndex();
    ask(engine);
    QTRY_VERIFY(m_window->permissions().barFor(engine));
    NoticeBar *bar = m_window->permissions().barFor(engine);
    QVERIFY(bar->isVisible());
    QVERIFY(m_window->notices()->isVisible());

    m_window->pages().NewPage();
    // The bar hides at once when another page comes to the front; the notice area hides later, so
    // that check uses QTRY.
    QVERIFY(bar->isHidden());
    QTRY_VERIFY(m_window->notices()->isHidden());

    m_window->pages().SelectTab(asking);
    m_window->pages().ActivatePage();
    QVERIFY(bar->isVisible());
    QVERIFY(m_window->notices()->isVisible());
    // While hidden the request stays open, and the page is still waiting.
    QCOMPARE(pageAnswer(engine), QStringLiteral("waiting"));

    button(bar, QStringLiteral("Deny"))->click();
    QTRY_COMPARE(pageAnswer(engine), QStringLiteral("denied"));
    while (m_window->pages().PageCount() > 1)
        m_window->pages().ClosePage(m_window->pages().PageCount() - 1);
}

void TestPermissions::closingThePageDropsItsBar()
{
    Site site;
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    ask(engine);
    QTRY_VERIFY(m_window->permissions().barFor(engine));
    // A QPointer becomes null when the bar is deleted, which is how the drop is seen after the
    // page closes.
    QPointer<NoticeBar> bar = m_window->permissions().barFor(engine);

    m_window->pages().CloseActivePage();
    QTRY_VERIFY(bar.isNull());
    QTRY_VERIFY(m_window->notices()->isHidden());
    QCOMPARE(SitePermissions(UserStore::user()).answer(site.origin(), QStringLiteral("Notifications")), std::nullopt);
}

// With no notification service on the session bus (as here), a page's
// notification shows over the pages rather than going nowhere.
void TestPermissions::anAllowedNotificationReachesTheUser()
{
    Site site;
    QVERIFY(SitePermissions(UserStore::user()).remember(site.origin(), QStringLiteral("Notifications"), true));
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    // The permission is already remembered, so requestPermission resolves without a bar; onshow
    // sets window.shown only once the notification counts as shown.
    EngineWaits::evaluate(*engine, QStringLiteral("window.shown = false; Notification.requestPermission().then(() => {"
                                                  " new Notification('Build done', {body: 'All green'}).onshow ="
                                                  " () => { window.shown = true; }; }); 1"));
    const auto notice = [this]() -> NoticeBar * {
        for (NoticeBar *bar : m_window->notices()->bars())
            if (bar->objectName() == QLatin1String("PageNotification"))
                return bar;
        return nullptr;
    };
    QTRY_VERIFY(notice());
    // The text joins the host, the title and, after a dash, the body.
    QCOMPARE(notice()->text(), QStringLiteral("127.0.0.1: Build done — All green"));
    QTRY_VERIFY(EngineWaits::evaluate(*engine, QStringLiteral("window.shown")).toBool());
    notice()->dismiss();
    m_window->pages().CloseActivePage();
}

void TestPermissions::forgettingAllAnswersAsksAgain()
{
    Site site;
    SitePermissions permissions(UserStore::user());
    QVERIFY(permissions.remember(site.origin(), QStringLiteral("Notifications"), false));
    // Afterwards the stored deny is gone, so the next request shows a bar again instead of being
    // denied.
    QVERIFY(permissions.forgetAll());
    QVERIFY(!permissions.answer(site.origin(), QStringLiteral("Notifications")).has_value());
    TBrowserHost *engine = openInNewPage(site.url());
    QVERIFY(engine);
    ask(engine);
    QTRY_COMPARE(permissionBars(*m_window).size(), 1);
    permissionBars(*m_window).first()->dismiss();
    m_window->pages().CloseActivePage();
}

TAVEX_TEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
