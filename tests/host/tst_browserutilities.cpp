/*
 * Tests BrowserUtilities' free functions and ItemIdList's list routines against real files, a
 * local HTTP server and the shared user store. They cover the engine version record, typed
 * addresses and the navigating sound, user-agent tokens as seen in requests, reading shortcut
 * files and links, item ID list layout and bounds, clearing the disk cache, and the process-wide
 * proxy. Several tests write to UserStore::user(), the browser profile or QNetworkProxy, which the
 * whole process shares, so what one leaves behind can reach the next.
 */
#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "host/EngineProfile.h"
#include "platform/ItemIdList.h"
#include "platform/UserStore.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>

using namespace BrowserUtilities;

namespace {

// A failed open records the failure and returns from this helper only.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Sums the sizes of every file, hidden ones too, under path and all its sub-folders; a folder that
// does not exist gives 0.
qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

class TestBrowserUtilities : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void engineVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("above4");
        // above4 is whether the major number is greater than 4.
        QTest::newRow("6.0.2900") << "6.0.2900" << true;
        QTest::newRow("4.72") << "4.72" << false;
        // A two-digit major shows the version is compared as a number, not as text.
        QTest::newRow("10.0 (two-digit major)") << "10.0" << true;
        QTest::newRow("108.0.5359.220") << "108.0.5359.220" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a number") << "x.1" << false;
    }

    void engineVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, above4);
        // The version is read back from the user store under the engine key.
        UserStore::user().writeString(StoreKeys::Engine, StoreKeys::EngineVersion, version);
        QCOMPARE(EngineVersionAbove4(), above4);
        UserStore::user().deleteValue(StoreKeys::Engine, StoreKeys::EngineVersion);
        QCOMPARE(EngineVersionAbove4(), false); // absent reads as "0"
        // RecordEngineVersion stores the running engine's version.
        RecordEngineVersion();
        QVERIFY(EngineVersionAbove4()); // this engine's own version
    }

    void storeRoutines()
    {
        UserStore &store = UserStore::user();
        // With no start page stored, StartPage returns an empty string.
        QCOMPARE(StartPage(), QString());
        store.writeString(StoreKeys::Main, StoreKeys::StartPage, "about:blank");
        QCOMPARE(StartPage(), QString("about:blank"));

        // A value in a sub-key: ClearTypedUrls removes the whole key, sub-keys included.
        store.writeString(StoreKeys::TypedUrls + "/Deep", "url1", "http://127.0.0.1/");
        ClearTypedUrls();
        QVERIFY(!store.hasKey(StoreKeys::TypedUrls));

        // The current sound key and the key it is saved under while navigation is silent.
        const QString current = StoreKeys::NavigatingSound + "/" + StoreKeys::CurrentSound;
        const QString saved = StoreKeys::NavigatingSound + "/" + StoreKeys::SavedSound;
        // SetNavigatingSound(true) moves the current sound into saved and removes current;
        // SetNavigatingSound(false) moves it back and removes saved.
        store.writeString(current, "", "click.wav");
        SetNavigatingSound(true);
        SetNavigatingSound(true); // nothing left to save: the first save stays
        QCOMPARE(store.readString(saved, ""), QString("click.wav"));
        QVERIFY(!store.hasKey(current));
        SetNavigatingSound(false);
        QCOMPARE(store.readString(current, ""), QString("click.wav"));
        QVERIFY(!store.hasKey(saved));
    }

    void userAgentTokenReachesPages()
    {
        QHttpServer server;
        QByteArray headerSeen;
        server.route("/", [&headerSeen](const QHttpServerRequest &request) {
            headerSeen = request.value("User-Agent");
            return QHttpServerResponse("text/html", "<html><head><title>UA</title></head><body></body></html>");
        });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);

        QString token = "Browser Tavex 1.0";
        // Registering appends the host's own token to the string passed in, and stores the result
        // under the user-agent tokens key.
        RegisterUserAgentToken(token);
        QCOMPARE(token, QString("Browser Tavex 1.0 BrowserHost 14.52"));
        QVERIFY(UserStore::user().hasValue(StoreKeys::UserAgentTokens, token));
        QString reference = UserAgentReference();
        RegisterUserAgentToken(reference);
        QCOMPARE(reference, UserAgentReference()); // the reference is kept as it is

        TWebBrowser engine;
        QVERIFY(EngineWaits::loadAndWait(engine, QString("http://127.0.0.1:%1/").arg(port)));
        // The page's agent ends with the token, a space and the reference, and the header the
        // server saw carries the token too.
        QVERIFY(EngineWaits::evaluate(engine, "navigator.userAgent").toString().endsWith(token + " " + reference));
        QVERIFY(headerSeen.contains(token.toUtf8()));

        RemoveUserAgentToken(token);
        RemoveUserAgentToken(reference);
        // After both removals the profile's agent no longer carries the host's name.
        QVERIFY(!browserProfile()->httpUserAgent().contains("BrowserHost"));
    }

    void shortcutFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("url");
        // Each row is a file's bytes and the address read from it; an empty address means none was
        // found.
        QTest::newRow("plain") << QByteArray("[InternetShortcut]\nURL=http://127.0.0.1/a\n") << "http://127.0.0.1/a";
        QTest::newRow("case and blanks") << QByteArray("[internetshortcut]\r\n  url = http://127.0.0.1/b \r\n")
                                         << "http://127.0.0.1/b";
        QTest::newRow("other section first")
            << QByteArray("[Other]\nURL=wrong\n[InternetShortcut]\nIconIndex=1\nURL=http://127.0.0.1/c\n")
            << "http://127.0.0.1/c";
        QTest::newRow("missing section") << QByteArray("[Other]\nURL=http://127.0.0.1/d\n") << "";
        QTest::newRow("missing equals") << QByteArray("[InternetShortcut]\nURL http://127.0.0.1/e\n") << "";
        // Value bytes that are not UTF-8 are read as Windows-1252.
        QTest::newRow("binary bytes, Windows-1252 value")
            << QByteArray("\x00\xff\xfe\n", 4) + "[InternetShortcut]\nURL=\xe9t\xe9\n"
            << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
        // A NUL before the bracket means the section header is not recognised.
        QTest::newRow("broken section header") << QByteArray("\x00[InternetShortcut]\nURL=x\n", 25) << "";
        // An 8 MiB line ahead of the section is skipped over, not a reason to give up.
        QTest::newRow("huge file") << QByteArray(8 * 1024 * 1024, 'x') +
                                          "\n[InternetShortcut]\nURL=http://127.0.0.1/f\n"
                                   << "http://127.0.0.1/f";
        // The value is cut to 2047 characters.
        QTest::newRow("long value") << QByteArray("[InternetShortcut]\nURL=") + QByteArray(5000, 'a') + "\n"
                                    << QString(2047, 'a');
    }

    void shortcutFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, url);
        const QString file = m_dir.filePath("link.url");
        writeFile(file, content);
        // Reading the file directly and through the shell reader must give the same address.
        QCOMPARE(ReadShortcutUrl(file), url);
        QCOMPARE(ReadShortcutUrlByShell(file), url);
    }

    void desktopLinksAndSymlinks()
    {
        QCOMPARE(ReadShortcutUrl(m_dir.filePath("absent.url")), QString());
        const QString desktop = m_dir.filePath("page.desktop");
        writeFile(desktop, "[Desktop Entry]\nType=Link\nName=Page\nURL=file:///tmp/page.html\n");
        QCOMPARE(ReadShortcutUrlByShell(desktop), QString("file:///tmp/page.html"));
        // ResolveLinkPath turns the link entry's file address into a local path.
        QCOMPARE(ResolveLinkPath(desktop), QString("/tmp/page.html"));
        const QString app = m_dir.filePath("app.desktop");
        // An entry of type Application is not a link, so it gives no address.
        writeFile(app, "[Desktop Entry]\nType=Application\nURL=file:///tmp/x\n");
        QCOMPARE(ReadShortcutUrlByShell(app), QString());

        const QString target = m_dir.filePath("target.html");
        writeFile(target, "x");
        QVERIFY(QFile::link(target, m_dir.filePath("symlink.html")));
        QCOMPARE(ResolveLinkPath(m_dir.filePath("symlink.html")), target);
        // A plain file is not a link, so it resolves to an empty path.
        QCOMPARE(ResolveLinkPath(target), QString());

        QString name;
        // ResolveLinkTarget returns false when it resolved, and puts the target's file name in
        // name.
        QCOMPARE(ResolveLinkTarget(m_dir.filePath("symlink.html"), name), false); // false: resolved
        QCOMPARE(name, QString("target.html"));
        QCOMPARE(ResolveLinkTarget(desktop, name), false);
        QCOMPARE(name, QString("page.html"));
        QCOMPARE(ResolveLinkTarget(target, name), true);
    }

    void infoTip()
    {
        // The last line, trimmed, is the address.
        QCOMPARE(InfoTipUrl("A Page\nhttp://127.0.0.1/page  "), QString("http://127.0.0.1/page"));
        QCOMPARE(InfoTipUrl("  only a title "), QString("only a title"));
    }

    void itemIdLists()
    {
        using namespace ItemIdList;
        // Each item is a 2-byte count, which includes itself, followed by the payload, and a zero
        // count ends the list: "ab" takes 4 bytes, "cde" 5, the end 2, so 11.
        const QByteArray list = FromItems({"ab", "cde"});
        QCOMPARE(ItemListSize(list), 4 + 5 + 2);
        QCOMPARE(ItemListSize(QByteArray()), 0);
        // NextItem gives the offset of the next item, or -1 when the item is the last.
        QCOMPARE(NextItem(list, 0), 4);
        QCOMPARE(NextItem(list, 4), -1);
        QCOMPARE(ConcatItemLists(QByteArray(), list), list);
        QCOMPARE(ConcatItemLists(list, FromItems({"f"})), FromItems({"ab", "cde", "f"}));
        // Dropping "cde" leaves "ab" and the end marker: 4 + 2.
        QCOMPARE(ItemListSize(StripLastItem(list)), 4 + 2);
        QCOMPARE(CloneItemList(list), list);
        QCOMPARE(AllocItemList(6), QByteArray(6, '\0'));

        // A count that runs past the end ends the list there.
        QByteArray broken = FromItems({"ab"});
        // Drops the end marker and appends a count far larger than the bytes that follow.
        broken.chop(2);
        broken.append("\xff\x7f", 2);
        QCOMPARE(ItemListSize(broken), 4 + 2);
        // A lone 2-byte count with nothing after it measures 2.
        QCOMPARE(ItemListSize(QByteArray("\x01\x00", 2)), 2);
    }

    // An item's 16-bit count includes itself: a longer payload is refused, never wrapped.
    void itemIdListBoundary()
    {
        using namespace ItemIdList;
        const QByteArray largest(kMaxPayloadSize, 'x');
        const QByteArray list = FromItems({"a", largest, "b"});
        QCOMPARE(Items(list), QList<QByteArray>({"a", largest, "b"}));
        // "a" and "b" take 3 bytes each, the largest payload its count of 2 more, and the end
        // marker 2.
        QCOMPARE(ItemListSize(list), 3 + (kMaxPayloadSize + 2) + 3 + 2);

        // One byte past the largest payload gives a null list.
        QVERIFY(FromItems({"a", largest + 'x'}).isNull());
        // 65,556 bytes: a 16-bit count would wrap round to 22.
        QVERIFY(FromItems({QByteArray(65556, 'y')}).isNull());
    }

    void clearCacheEmptiesTheDiskCache()
    {
        QHttpServer server;
        server.route("/cached", [] {
            // A 200,000-byte body the server lets the engine cache for an hour.
            QHttpServerResponse response("text/html",
                                         QByteArray("<html><body>") + QByteArray(200000, 'c') + "</body></html>");
            response.setHeader("Cache-Control", "max-age=3600");
            return response;
        });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        TWebBrowser engine;
        QVERIFY(EngineWaits::loadAndWait(engine, QString("http://127.0.0.1:%1/cached").arg(port)));
        const QString cache = browserProfile()->cachePath();
        // Waits up to 20 s for the body to show in the profile's cache folder, then up to 20 s
        // more for ClearCache to bring it under half that.
        QTRY_VERIFY_WITH_TIMEOUT(folderBytes(cache) > 200000, 20000);
        ClearCache();
        QTRY_VERIFY_WITH_TIMEOUT(folderBytes(cache) < 100000, 20000);
    }

    void onlyTheHostThatSetAProxyClearsIt()
    {
        {
            TBrowserHost first;
            first.ConfigureAsFirstPage();
            first.ProxySettings.Server = "127.0.0.1";
            first.ProxySettings.Port = 3128;
            // Loaded puts the server and port of the first-page host into the application proxy.
            first.Loaded();
            QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(3128));
            {
                // Another host made and destroyed in between leaves the proxy in place.
                TBrowserHost other;
            }
            QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QString("127.0.0.1"));
        }
        // Destroying the host that set the proxy resets it to no proxy.
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    }
};

TAVEX_TEST_MAIN(TestBrowserUtilities)
#include "tst_browserutilities.moc"
