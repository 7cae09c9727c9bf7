/*
 * Exercises the TWebBrowser engine wrapper: turning typed text into engine URLs, the signals one
 * page load emits, back and forward command states, the home page read from UserStore, and saving
 * a page as a complete page or a single-file archive. Each test builds its own TWebBrowser and
 * loads pages that the shared PageFolder writes to disk, waiting on loads with loadAndWait and on
 * signals with QSignalSpy. Failures show up either as an EngineError exception or as a PageSaved
 * signal whose success flag is false. A ModalWatcher counts any dialog or message raised during a
 * save, and the save tests require that count to be zero.
 */
#include "host/BrowserUtilities.h"
#include "host/EngineCommands.h"
#include "host/EngineError.h"
#include "host/WebBrowser.h"
#include "platform/UserStore.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QWebEngineProfile>

using EngineWaits::loadAndWait;

class TestWebBrowser : public QObject
{
    Q_OBJECT

    PageFolder m_pages;

private slots:
    // What the engine is sent for typed text; a host with a port and no
    // scheme is a web address.
    void typedTextToEngineUrl_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::newRow("host and port") << "alpha.beta:8080"
                                       << "http://alpha.beta:8080";
        QTest::newRow("address and port with path") << "127.0.0.1:8765/a.html?x#y"
                                                    << "http://127.0.0.1:8765/a.html?x#y";
        QTest::newRow("localhost") << "localhost:3000"
                                   << "http://localhost:3000";
        QTest::newRow("IPv6") << "[::1]:8080/"
                              << "http://[::1]:8080/";
        QTest::newRow("scheme kept") << "https://alpha.beta:8443/"
                                     << "https://alpha.beta:8443/";
        QTest::newRow("about") << "about:blank"
                               << "about:blank";
        QTest::newRow("mail") << "mailto:me@alpha.beta"
                              << "mailto:me@alpha.beta";
        // A word followed by a colon and digits is passed through unchanged here, unlike
        // localhost:3000, so not every word:number is read as a host and port.
        QTest::newRow("word and number") << "news:123"
                                         << "news:123";
        // The space becomes %20 because the comparison below uses the fully encoded form.
        QTest::newRow("local path") << "/tmp/a b.html"
                                    << "file:///tmp/a%20b.html";
    }

    void typedTextToEngineUrl()
    {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        // With FullyEncoded, the percent-encoding is part of the expected string and not only the
        // decoded text.
        QCOMPARE(TWebBrowser::engineUrl(typed).toString(QUrl::FullyEncoded), url);
    }

    void clearingAnEmptyCacheLeavesLoadingAlone()
    {
        // The cache is cleared before any engine exists; the test passes as long as a load made
        // afterwards still finishes.
        BrowserUtilities::ClearCache();
        TWebBrowser engine;
        QVERIFY(loadAndWait(engine, m_pages.write("after-clear.html", "After Clear")));
    }

    void eventsOfOneLoad()
    {
        const QString file = m_pages.write("one.html", "First Page");
        TWebBrowser engine;
        // The spies are attached before the load so that its first emissions are captured.
        // Arguments are read by position: index 1 holds the URL, title or progress value, and
        // index 2 holds the progress maximum.
        QSignalSpy before(&engine, &TWebBrowser::BeforeNavigate2);
        QSignalSpy complete(&engine, &TWebBrowser::NavigateComplete2);
        QSignalSpy titles(&engine, &TWebBrowser::TitleChange);
        QSignalSpy progress(&engine, &TWebBrowser::ProgressChange);
        QSignalSpy begin(&engine, &TWebBrowser::DownloadBegin);

        // A fresh engine reports an empty location before any navigation.
        QCOMPARE(engine.LocationURL(), QString());
        QVERIFY(loadAndWait(engine, QUrl::fromLocalFile(file).toString()));
        // The title can arrive after the load has finished, which is why this waits for it instead
        // of reading it at once.
        QTRY_VERIFY(!titles.isEmpty() && titles.last().at(1).toString() == "First Page");

        const QString url = QUrl::fromLocalFile(file).toString();
        QCOMPARE(before.first().at(1).toString(), url);
        QCOMPARE(complete.last().at(1).toString(), url);
        // A single load must start exactly one download.
        QCOMPARE(begin.size(), 1);
        QCOMPARE(progress.last().at(1).toInt(), -1); // finished
        // The last progress report carries a maximum of 100.
        QCOMPARE(progress.last().at(2).toInt(), 100);
        QCOMPARE(engine.LocationURL(), url);
        QCOMPARE(engine.LocationName(), QString("First Page"));
        QVERIFY(!engine.Busy());
        QCOMPARE(engine.ReadyState(), 4);
        QCOMPARE(engine.page()->profile()->storageName(), QString("browser-tavex"));
    }

    void localPathsLoadAsFiles()
    {
        const QString file = m_pages.write("path.html", "By Path");
        TWebBrowser engine;
        QVERIFY(loadAndWait(engine, file));
        QCOMPARE(engine.LocationURL(), QUrl::fromLocalFile(file).toString());
    }

    void backAndForwardStates()
    {
        TWebBrowser engine;
        // The spy is attached before either load so that state changes from both loads are
        // collected.
        QSignalSpy states(&engine, &TWebBrowser::CommandStateChange);
        QVERIFY(loadAndWait(engine, m_pages.write("a.html", "A")));
        QVERIFY(loadAndWait(engine, m_pages.write("b.html", "B")));
        QTRY_VERIFY(!states.isEmpty());
        // After the second load, the last state change enables the back command: index 1 is the
        // command and index 2 is whether it is enabled.
        QCOMPARE(states.last().at(1).toInt(), int(EngineCommand::CSC_NAVIGATEBACK));
        QCOMPARE(states.last().at(2).toBool(), true);

        states.clear();
        engine.GoBack();
        // Several state changes can follow GoBack in any order, so any emission that enables
        // forward is accepted, not only the last one.
        QTRY_VERIFY(std::any_of(states.begin(), states.end(), [](const QList<QVariant> &args) {
            return args.at(1).toInt() == EngineCommand::CSC_NAVIGATEFORWARD && args.at(2).toBool();
        }));
        QTRY_COMPARE(engine.LocationName(), QString("A"));
    }

    void homeAndSearchComeFromTheStore()
    {
        TWebBrowser engine;
        // This test needs the store to start without a start page; in that case GoHome falls back
        // to about:blank.
        QVERIFY(!UserStore::user().hasValue(StoreKeys::Main, StoreKeys::StartPage));
        QSignalSpy before(&engine, &TWebBrowser::BeforeNavigate2);
        engine.GoHome();
        QTRY_COMPARE(engine.LocationURL(), QString("about:blank"));

        const QString home = QUrl::fromLocalFile(m_pages.write("home.html", "Home")).toString();
        UserStore::user().writeString(StoreKeys::Main, StoreKeys::StartPage, home);
        engine.GoHome();
        QTRY_COMPARE(engine.LocationURL(), home);
        // The key is removed again so that the precondition above holds on the next run.
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::StartPage);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        // An unclosed IPv6 bracket cannot be parsed as a URL.
        QTest::newRow("bad scheme") << "http://[::1";
    }

    void failuresAreReported()
    {
        QFETCH(QString, address);
        TWebBrowser engine;
        // The engine is fresh and has no history, so GoBack and GoForward throw on every row
        // regardless of the address.
        QVERIFY_THROWS_EXCEPTION(EngineError, engine.Navigate(address));
        QVERIFY_THROWS_EXCEPTION(EngineError, engine.GoBack());
        QVERIFY_THROWS_EXCEPTION(EngineError, engine.GoForward());
    }

    void saveAsWritesTheChosenFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format");      // -1: through ExecWB, by the file's extension
        QTest::addColumn<QByteArray>("mark"); // what only that format holds
        // Formats are stored as ints so they fit a data column, and they are cast back to
        // PageFormat when SavePageAs is called.
        const int complete = int(TWebBrowser::PageFormat::Complete);
        const int archive = int(TWebBrowser::PageFormat::Archive);
        QTest::newRow("complete page") << "saved.html" << complete << QByteArray("<!DOCTYPE html>");
        QTest::newRow("single-file archive") << "saved.mht" << archive << QByteArray("MIME-Version");
        // An explicit format decides the output, even when the file is named .html.
        QTest::newRow("archive, whatever the name") << "named.html" << archive << QByteArray("MIME-Version");
        QTest::newRow("command, .htm") << "again.htm" << -1 << QByteArray("<!DOCTYPE html>");
        // The extension is matched without regard to case, so .MHTML selects the archive.
        QTest::newRow("command, .MHTML") << "again.MHTML" << -1 << QByteArray("MIME-Version");
    }

    void saveAsWritesTheChosenFile()
    {
        QFETCH(QString, fileName);
        QFETCH(int, format);
        QFETCH(QByteArray, mark);
        TWebBrowser engine;
        QVERIFY(loadAndWait(engine, m_pages.write("tosave.html", "To Save", "<p>content to keep</p>")));
        const QString target = m_pages.path(fileName);
        // The watcher exists before the save starts, so any dialog opened during the save is
        // counted.
        ModalWatcher watcher;
        QSignalSpy saved(&engine, &TWebBrowser::PageSaved);
        if (format < 0)
            engine.ExecWB(EngineCommand::OLECMDID_SAVEAS, EngineCommand::OLECMDEXECOPT_DONTPROMPTUSER, target);
        else
            engine.SavePageAs(target, TWebBrowser::PageFormat(format));
        // Saving is asynchronous; PageSaved carries the target path at index 1 and success at
        // index 2, and up to 20 seconds are allowed for it.
        QVERIFY(saved.wait(20000));
        QCOMPARE(saved.first().at(1).toString(), target);
        QCOMPARE(saved.first().at(2).toBool(), true);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The archive is written quoted-printable; the page's title reads the same in both.
        QVERIFY(text.contains(mark) && text.contains("To Save"));
        QCOMPARE(watcher.dialogCount() + watcher.messages().size(), 0); // the engine asks and shows nothing
    }

    void failedSaveIsReported_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format");
        const int complete = int(TWebBrowser::PageFormat::Complete);
        const int archive = int(TWebBrowser::PageFormat::Archive);
        // The engine itself reports the first two as saved and dies of the others.
        QTest::newRow("complete, no such folder") << "no-such-folder/unsaved.html" << complete;
        QTest::newRow("complete, a file for a folder") << "unsaved.html/inner.html" << complete;
        QTest::newRow("archive, no such folder") << "no-such-folder/unsaved.mht" << archive;
        QTest::newRow("archive, a file for a folder") << "unsaved.html/inner.mht" << archive;
        // An empty name makes the target the page folder's root, which is an existing directory.
        QTest::newRow("a folder for the file") << "" << archive;
    }

    void failedSaveIsReported()
    {
        QFETCH(QString, fileName);
        QFETCH(int, format);
        TWebBrowser engine;
        QVERIFY(loadAndWait(engine, m_pages.write("unsaved.html", "Unsaved")));
        const QString target = fileName.isEmpty() ? m_pages.root() : m_pages.path(fileName);
        QSignalSpy saved(&engine, &TWebBrowser::PageSaved);
        engine.SavePageAs(target, TWebBrowser::PageFormat(format));
        QVERIFY(saved.wait(20000));
        QCOMPARE(saved.first().at(1).toString(), target);
        QCOMPARE(saved.first().at(2).toBool(), false);
        // A failed save carries a non-empty message at index 3.
        QVERIFY(!saved.first().at(3).toString().isEmpty());
        // No file may be left at the target; for the root row, the target stays a directory.
        QVERIFY(!QFileInfo(target).isFile());
    }

    void saveAsNeedsAFile()
    {
        TWebBrowser engine;
        ModalWatcher watcher;
        QVERIFY_THROWS_EXCEPTION(EngineError,
                                 engine.ExecWB(EngineCommand::OLECMDID_SAVEAS, EngineCommand::OLECMDEXECOPT_DODEFAULT));
        // A name made only of whitespace counts as no file at all.
        QVERIFY_THROWS_EXCEPTION(EngineError, engine.SavePageAs(" ", TWebBrowser::PageFormat::Complete));
        QCOMPARE(watcher.dialogCount(), 0);
    }
};

TAVEX_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
