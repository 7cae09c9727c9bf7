/*
 * Drives TBrowserHost through real page loads and checks how its options reach the engine.
 * Download options decide whether images, sounds and scripts load, user-interface options take
 * effect from the next document, and local pages are held to their own folder. Most slots build
 * their own host and take pages from the shared PageFolder member or a per-test temporary folder;
 * EngineWaits' loadAndWait and evaluate wait for a load and run script in it. The flag-word rows
 * compare the conversion functions against fixed bit values, and the history test checks that a
 * finished load is recorded only in the store handed to the constructor.
 */
#include "host/BrowserHost.h"
#include "platform/HistoryStore.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineSettings>

using namespace EngineWaits;

namespace {

// Starts from the same three-member set that defaultsAfterConstruction expects and drops one, so a
// test switches off exactly one kind of content; without(DLCTL_BGSOUNDS) leaves images and videos
// on.
TDownloadControlOptions without(DownloadControl member)
{
    TDownloadControlOptions options{DownloadControl::DLCTL_DLIMAGES, DownloadControl::DLCTL_VIDEOS,
                                    DownloadControl::DLCTL_BGSOUNDS};
    options.exclude(member);
    return options;
}

} // namespace

class TestBrowserHost : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void imagesOnlyWithTheImageOption()
    {
        // A 40-pixel-wide picture, so naturalWidth reads 40 when it loaded and 0 when it was kept
        // out.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_files.path("pic.png")));
        const QString page = m_files.write("img.html", "Img", "<img id='p' src='pic.png'>");
        // A new host on each pass: the first keeps the defaults, the second drops only images.
        for (const bool images : {true, false}) {
            TBrowserHost host;
            if (!images)
                host.SetDownloadOptions(without(DownloadControl::DLCTL_DLIMAGES));
            QVERIFY(loadAndWait(host, page));
            // QTRY_COMPARE retries until the width matches or the timeout passes, since the image
            // can decode after the load is reported done.
            QTRY_COMPARE(evaluate(host, "document.getElementById('p').naturalWidth").toInt(), images ? 40 : 0);
        }
    }

    // A local page shows what lies in its own folder and below; its scripts
    // read no local file at all, and nothing outside the folder is fetched,
    // not even through a link inside it.
    void aLocalPageReadsNoOtherFile_data()
    {
        // script gives the value under test, expected is its text, and ready is a script whose
        // true result means the value can be read.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("ready");
        // A synchronous request that returns the body it read, or 'refused' when opening or
        // sending throws.
        const QString read = "(function(){ try { const x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
                             " return x.responseText; } catch (e) { return 'refused'; } })()";
        QTest::newRow("own image shows") << "document.getElementById('own').naturalWidth"
                                         << "40" << "true";
        QTest::newRow("image in a sub-folder shows") << "document.getElementById('deeper').naturalWidth"
                                                     << "40" << "true";
        QTest::newRow("own style sheet applies") << "getComputedStyle(document.body).backgroundColor"
                                                 << "rgb(0, 0, 255)" << "true";
        QTest::newRow("own script runs") << "String(window.ownScript)"
                                         << "1" << "true";
        // undefined means notes.txt, loaded through a script tag, never ran.
        QTest::newRow("text file as a script") << "String(window.fromText)"
                                               << "undefined" << "true";
        // Black means the red rule in look.txt, linked as a style sheet, was not applied.
        QTest::newRow("text file as a style sheet") << "getComputedStyle(document.getElementById('note')).color"
                                                    << "rgb(0, 0, 0)" << "true";
        QTest::newRow("image beside the folder") << "document.getElementById('beside').naturalWidth"
                                                 << "0" << "true";
        // linked.png is a symbolic link inside site that points to beside.png outside it.
        QTest::newRow("link out of the folder") << "document.getElementById('linked').naturalWidth"
                                                << "0" << "true";
        QTest::newRow("script reads a file beside") << read.arg("../secret.txt") << "refused" << "true";
        QTest::newRow("script reads its own folder") << read.arg("inside.txt") << "refused" << "true";
        QTest::newRow("frame of a file beside")
            << "(function(){ try { return document.getElementById('frame').contentDocument.body.innerText; }"
               " catch (e) { return 'refused'; } })()"
            << "refused" << "true";
        // A worker a local page starts from a blob reads with the page's
        // rights; its requests are the page's all the same.
        const QString inWorker =
            "(window.started = window.started || (function() { const target = new URL('%1', location.href).href;"
            " const body = `let r; try { const x = new XMLHttpRequest(); x.open('GET', '${target}', false); x.send();"
            " r = x.responseText; } catch (e) { r = 'refused'; } %2`;"
            " try { const worker = new %3(URL.createObjectURL(new Blob([body]))); %4; } catch (e) { window.got = 'refused'; }"
            " return 1; })()) && String(window.got)";
        // %1 is the file to read, %2 how the worker hands back its result, %3 the worker type, %4
        // what stores the reply in window.got. The window.started guard starts the worker once,
        // though the script is evaluated several times.
        QTest::newRow("dedicated worker reads a file beside")
            << inWorker.arg("../secret.txt", "postMessage(r);", "Worker", "worker.onmessage = e => window.got = e.data")
            << "refused" << "window.got !== undefined";
        QTest::newRow("dedicated worker reads its own folder")
            << inWorker.arg("inside.txt", "postMessage(r);", "Worker", "worker.onmessage = e => window.got = e.data")
            << "refused" << "window.got !== undefined";
        QTest::newRow("shared worker reads a file beside")
            << inWorker.arg("../secret.txt", "onconnect = e => e.ports[0].postMessage(r);", "SharedWorker",
                            "worker.port.onmessage = e => window.got = e.data")
            << "refused" << "window.got !== undefined";
    }

    // Lays out root/site with its page, images, scripts and sheets, and beside it secret.txt and
    // beside.png, then loads site/index.html from disk and reads one value per row.
    void aLocalPageReadsNoOtherFile()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(QString, ready);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("site/sub"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        for (const char *name : {"site/own.png", "site/sub/deeper.png", "beside.png"})
            QVERIFY(picture.save(root.filePath(name)));
        // The link is made after the pictures, so its target already exists.
        QVERIFY(QFile::link(root.filePath("beside.png"), root.filePath("site/linked.png")));
        for (const auto &[name, text] :
             {std::pair{"secret.txt", "SECRET"}, std::pair{"site/inside.txt", "INSIDE"},
              std::pair{"site/style.css", "body { background: rgb(0, 0, 255) }"},
              std::pair{"site/own.js", "window.ownScript = 1;"}, std::pair{"site/notes.txt", "window.fromText = 1;"},
              std::pair{"site/look.txt", "#note { color: rgb(255, 0, 0) }"}}) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QFile page(root.filePath("site/index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // Each element's id matches a row's script; the iframe and the image with src
        // ../beside.png reach out of site.
        page.write("<html><head><title>Local</title><link rel=stylesheet href=style.css></head><body>"
                   "<img id=own src=own.png><img id=deeper src=sub/deeper.png><img id=beside src=../beside.png>"
                   "<img id=linked src=linked.png><iframe id=frame src=../secret.txt></iframe>"
                   "<link rel=stylesheet href=look.txt><p id=note>note</p>"
                   "<script src=own.js></script><script src=notes.txt></script></body></html>");
        page.close();

        TBrowserHost host;
        QVERIFY(loadAndWait(host, page.fileName()));
        // A first run starts whatever the script starts (the worker rows' workers); then ready is
        // polled for up to 10 s and the script is run again for the value compared.
        evaluate(host, script);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(host, ready).toBool(), 10000);
        QCOMPARE(evaluate(host, script).toString(), expected);
        // The title shows the page itself loaded, so a refused row is not just a page that failed.
        QCOMPARE(host.LocationName(), QString("Local"));
    }

    // A window a local page opens shows what it was opened on, as a page of
    // its own: the opener's scripts cannot reach into it, neither to read a
    // local file opened there nor to send it to one later.
    void aWindowALocalPageOpensIsOutOfItsReach_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("shown");
        // shown is the end the opened window's address must reach before it is read.
        QTest::newRow("on a local file") << "window.opened = window.open('../secret.html')"
                                         << "secret.html";
        // An empty shown matches any address, so the wait below only waits for the window to stop
        // loading.
        QTest::newRow("blank, then sent to a local file")
            << "window.opened = window.open(''); window.opened.location.href = '../secret.html'"
            << "";
    }

    // secret.html sits beside site; the page opens a window from a click handler and the opener
    // then tries to read that window's body.
    void aWindowALocalPageOpensIsOutOfItsReach()
    {
        QFETCH(QString, open);
        QFETCH(QString, shown);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("site"));
        QFile secret(root.filePath("secret.html"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("<html><body>SECRET</body></html>");
        secret.close();
        QFile page(root.filePath("site/index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // Opened on the user's click: a window a page opens by itself is
        // not opened at all.
        page.write(QString("<html><head><title>Local</title><script>"
                           "document.addEventListener('click', () => { try { %1 } catch (e) {} });"
                           "</script></head><body style='margin:0'><div style='height:100vh'>page</div></body></html>")
                       .arg(open)
                       .toUtf8());
        page.close();
        TBrowserHost host;
        // Shown and exposed so a real mouse click reaches the page.
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        std::unique_ptr<TBrowserHost> window;
        // The NewWindow2 handler makes the new host and hands it back through made; the unique_ptr
        // owns it for the rest of the test.
        connect(&host, &TWebBrowser::NewWindow2, this, [&window](TWebBrowser *, TWebBrowser **made) {
            window = std::make_unique<TBrowserHost>();
            *made = window.get();
        });
        QVERIFY(loadAndWait(host, page.fileName()));
        // Clicks go to the focus proxy when there is one, as that widget draws the page.
        QWidget *drawn = host.focusProxy() ? host.focusProxy() : &host;
        // Clicks, waits up to a second for a window, and repeats for up to ten seconds, until a
        // click has made one.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::mouseClick(drawn, Qt::LeftButton, {}, drawn->rect().center());
                return QTest::qWaitFor([&] { return window != nullptr; }, 1000);
            },
            10000));
        QTRY_VERIFY_WITH_TIMEOUT(window->LocationURL().endsWith(shown) && !window->Busy(), 20000);
        // Half a second more so whatever the opener's script set after the load has run.
        QTest::qWait(500);
        // Returns the opened window's text, 'nothing' when it has none, or 'refused' when the
        // access throws.
        const QString read = "(function(){ try { return opened.document.body.innerText || 'nothing'; }"
                             " catch (e) { return 'refused'; } })()";
        QVERIFY(!evaluate(host, read).toString().contains("SECRET"));
        // The blank row also checks the window never came to show secret.html.
        if (shown.isEmpty())
            QVERIFY(!window->LocationURL().endsWith("secret.html"));
    }

    void scriptsOffWithNoScripts()
    {
        const QString page = m_files.write("script.html", "Not Run", "<script>document.title = 'Ran'</script>");
        TBrowserHost host;
        TDownloadControlOptions options = host.DownloadOptions();
        options.include(DownloadControl::DLCTL_NO_SCRIPTS);
        host.SetDownloadOptions(options);
        // The option reaches the engine's settings as soon as it is set, before any load.
        QVERIFY(!host.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QVERIFY(loadAndWait(host, page));
        QCOMPARE(host.LocationName(), QString("Not Run"));

        // Clearing the option lets the same page run its script on the next load; QTRY_COMPARE
        // waits for the title the script sets.
        options.exclude(DownloadControl::DLCTL_NO_SCRIPTS);
        host.SetDownloadOptions(options);
        QVERIFY(loadAndWait(host, page));
        QTRY_COMPARE(host.LocationName(), QString("Ran"));
    }

    void soundsAndVideosAreBlockedByKind()
    {
        // The routes count the requests for the sound and the video, so a blocked kind shows as a
        // count of 0.
        QHttpServer server;
        int sounds = 0;
        int videos = 0;
        server.route("/page", [] {
            return QHttpServerResponse("text/html", "<html><body><audio src='/clip.mp3' preload='auto'></audio>"
                                                    "<video src='/clip.webm' preload='auto'></video></body></html>");
        });
        server.route("/clip.mp3", [&sounds] {
            ++sounds;
            return QHttpServerResponse("audio/mpeg", QByteArray(64, 0));
        });
        server.route("/clip.webm", [&videos] {
            ++videos;
            return QHttpServerResponse("video/webm", QByteArray(64, 0));
        });
        const quint16 port = server.listen(QHostAddress::LocalHost);
        TBrowserHost host;
        // Sounds off, videos left on.
        host.SetDownloadOptions(without(DownloadControl::DLCTL_BGSOUNDS));
        QVERIFY(host.page()->settings()->testAttribute(QWebEngineSettings::PlaybackRequiresUserGesture));
        QVERIFY(loadAndWait(host, QString("http://127.0.0.1:%1/page").arg(port)));
        // After the video was asked for, 300 ms more give a sound request time to arrive before
        // sounds is read.
        QTRY_VERIFY_WITH_TIMEOUT(videos > 0, 10000);
        QTest::qWait(300);
        QCOMPARE(sounds, 0);
    }

    void textSizeAppliesToEachDocument()
    {
        const QString page = m_files.write("text.html", "Text");
        TBrowserHost host;
        // TextSize 0 loads as a zoom factor of 0.75.
        host.VisualEffects.TextSize = 0;
        QVERIFY(loadAndWait(host, page));
        QCOMPARE(host.zoomFactor(), 0.75);
        // The zoom is changed by hand, and the next load puts 0.75 back, so the text size is
        // applied on every document.
        host.setZoomFactor(1.0);
        QVERIFY(loadAndWait(host, page));
        QCOMPARE(host.zoomFactor(), 0.75);
    }

    void userInterfaceOptionsFromTheNextDocument()
    {
        const QString page = m_files.write("ui.html", "UI");
        TBrowserHost host;
        QVERIFY(loadAndWait(host, page));
        const QString selectable = "getComputedStyle(document.body).userSelect";
        // Scroll bars stay on and text stays selectable in the document already shown.
        host.SetUserInterfaceOptions({UserInterface::SCROLL_NO, UserInterface::DIALOG});
        QVERIFY(host.page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
        QCOMPARE(evaluate(host, selectable).toString(), QString("auto"));
        QVERIFY(loadAndWait(host, page));
        // After the next load, the scroll-bar setting is off and the page's body is no longer
        // selectable.
        QVERIFY(!host.page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
        QTRY_COMPARE(evaluate(host, selectable).toString(), QString("none"));
    }

    void defaultsAfterConstruction()
    {
        TBrowserHost host;
        QCOMPARE(host.DownloadOptions(),
                 TDownloadControlOptions({DownloadControl::DLCTL_DLIMAGES, DownloadControl::DLCTL_VIDEOS,
                                          DownloadControl::DLCTL_BGSOUNDS}));
        // The word for the default set as a whole.
        QCOMPARE(host.DownloadFlagWord(), 0x70u);
        QVERIFY(host.UserInterfaceOptions().isEmpty());
        QCOMPARE(host.UserInterfaceFlagWord(), 0u);
        // The agent string starts with the host's name and version and contains the ' from: '
        // part.
        QVERIFY(host.UserAgent.startsWith("BrowserHost 14"));
        QVERIFY(host.UserAgent.contains(" from: "));
        QVERIFY(host.HelpFile.isEmpty());
        QVERIFY(host.RightClickMenu.DisableAllMenus && host.RightClickMenu.DebugMenu);
        QVERIFY(!host.RightClickShortCuts.DisableBack && !host.RightClickShortCuts.DisableOpenLink);
        QVERIFY(host.ShortCuts.DisableCTRL_N && !host.ShortCuts.DisableCTRL_A);
        QVERIFY(host.MessagesBoxes.ReplaceCaption && host.MessagesBoxes.ReplaceIcon);
        QVERIFY(!host.MessagesBoxes.DisableAll && host.MessagesBoxes.NewCaption.isEmpty());
        QVERIFY(host.DisableErrors.EnableDDE && host.DisableErrors.fpExceptions && host.DisableErrors.ScriptError);
        QCOMPARE(host.VisualEffects.TextSize, 2);
        QCOMPARE(host.ProxySettings.Port, 80);
        QCOMPARE(host.PrintOptions.HTMLHeader, QStringList{"<HTML></HTML>"});
        QCOMPARE(host.PrintOptions.Margins.Left, 0.0);
        QVERIFY(host.Visible());
    }

    void firstPageValues()
    {
        // The values are read after ConfigureAsFirstPage and then Loaded have run.
        TBrowserHost host;
        host.ConfigureAsFirstPage();
        host.Loaded();
        QCOMPARE(host.UserAgent, QString("Browser Tavex 1.0 BrowserHost 14.52"));
        // FLAT_SCROLLBAR, ENABLE_FORMS_AUTOCOMPLETE, ENABLE_INPLACE_NAVIGATION, IME_ENABLE_RECONVERSION, THEME
        QCOMPARE(host.UserInterfaceFlagWord(), 0x80u | 0x4000u | 0x10000u | 0x20000u | 0x40000u);
        QCOMPARE(host.PrintOptions.Margins.Bottom, 19.05);
        QCOMPARE(host.PrintOptions.Header, QString("&w&bPage &p of &P"));
        QCOMPARE(host.PrintOptions.Footer, QString("&u&b&d"));
    }

    // Each row gives one member, whether it belongs to the download set, and the single bit its
    // one-member set must give.
    void flagWords_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<bool>("download");
        QTest::addColumn<uint>("word");
        QTest::newRow("DLCTL_NO_SCRIPTS") << int(DownloadControl::DLCTL_NO_SCRIPTS) << true << 0x80u;
        QTest::newRow("DLCTL_URL_ENCODING_ENABLE_UTF8")
            << int(DownloadControl::DLCTL_URL_ENCODING_ENABLE_UTF8) << true << 0x40000u;
        QTest::newRow("DLCTL_FORCEOFFLINE") << int(DownloadControl::DLCTL_FORCEOFFLINE) << true << 0x10000000u;
        QTest::newRow("DLCTL_OFFLINE") << int(DownloadControl::DLCTL_OFFLINE) << true << 0x80000000u;
        QTest::newRow("DIALOG") << int(UserInterface::DIALOG) << false << 0x1u;
        QTest::newRow("URL_ENCODING_ENABLE_UTF8") << int(UserInterface::URL_ENCODING_ENABLE_UTF8) << false << 0x2000u;
        QTest::newRow("ENABLE_FORMS_AUTOCOMPLETE") << int(UserInterface::ENABLE_FORMS_AUTOCOMPLETE) << false << 0x4000u;
        // ENABLE_FORMS_AUTOCOMPLETE's next bit up is not used, so this member's bit comes one
        // further up.
        QTest::newRow("ENABLE_INPLACE_NAVIGATION (skips 0x8000)")
            << int(UserInterface::ENABLE_INPLACE_NAVIGATION) << false << 0x10000u;
        QTest::newRow("ENABLE_ACTIVEX_INACTIVATE_MODE")
            << int(UserInterface::ENABLE_ACTIVEX_INACTIVATE_MODE) << false << 0x20000000u;
    }

    void flagWords()
    {
        QFETCH(int, member);
        QFETCH(bool, download);
        QFETCH(uint, word);
        if (download)
            QCOMPARE(downloadFlagWord({static_cast<DownloadControl>(member)}), word);
        else
            QCOMPARE(userInterfaceFlagWord({static_cast<UserInterface>(member)}), word);
    }

    void navigateUrlIgnoresBlankText()
    {
        const QString page = QUrl::fromLocalFile(m_files.write("real.html", "Real")).toString();
        TBrowserHost host;
        // BeforeNavigate2 is counted to prove the blank addresses sent nothing.
        QSignalSpy before(&host, &TWebBrowser::BeforeNavigate2);
        host.NavigateUrl("  \t ");
        host.NavigateUrl("");
        host.NavigateUrl(page);
        QTRY_COMPARE(host.LocationURL(), page);
        QCOMPARE(before.size(), 1); // only the real address was sent
        // The second argument of the signal is the address.
        QCOMPARE(before.first().at(1).toString(), page);
    }

    void finishedLoadsGoToTheGivenHistoryOnly()
    {
        const QString page = m_files.write("visited.html", "Visited");
        QTemporaryDir dir;
        HistoryStore history(dir.filePath("history.sqlite"));
        // The user's own visit count, read first to prove it does not change.
        const qint64 userVisits = HistoryStore::user().visitCount();
        {
            // Only this host gets the store; both hosts are destroyed at the end of the block,
            // before the store is read.
            TBrowserHost withHistory(nullptr, &history);
            QVERIFY(loadAndWait(withHistory, page));
            TBrowserHost without;
            // A host built with no store has none.
            QVERIFY(!without.historyStore());
            QVERIFY(loadAndWait(without, page));
        }
        // One visit, though the page was loaded twice.
        QCOMPARE(history.visitCount(), 1);
        // The first period holds today's visit; its pages are looked up by the site of the page's
        // address.
        const HistoryStore::Period today = history.periods().constFirst();
        QCOMPARE(history.pages(today, HistoryStore::siteOf(QUrl::fromLocalFile(page).toString())).constFirst().title,
                 QString("Visited"));
        QCOMPARE(HistoryStore::user().visitCount(), userVisits);
    }
};

TAVEX_TEST_MAIN(TestBrowserHost)
#include "tst_browserhost.moc"
