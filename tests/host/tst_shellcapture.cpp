/*
 * Checks how requests from the desktop shell to open folders or HTML files are parsed and carried
 * out by TBrowserHost. FolderCommand::parse splits bracketed command text into a name, quoted
 * path, handle, process id and show command, and falls back to empty or default values on
 * malformed input. ShellRequests::request sends a command under an application/topic pair with an
 * origin made of a process and a thread. Requests from another process or thread, with an unknown
 * command or topic, or with EnableDDE off, are not answered. Open requests navigate the asking
 * host, explore and find requests start tools named in the user store, and link clicks in a page
 * pass through the same channel as HTML requests.
 */
#include "host/BrowserHost.h"
#include "host/FolderCommand.h"
#include "host/ShellCapture.h"
#include "platform/ItemIdList.h"
#include "platform/UserStore.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/ScriptFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QThread>

using namespace EngineWaits;

namespace {

// Builds the request text; for example, ("ViewFolder", "/tmp") gives [ViewFolder("/tmp",:0,1)],
// which means handle 0 and show command 1.
QString folderCommand(const QString &name, const QString &path, const QString &rest = ":0,1)]")
{
    return QStringLiteral("[%1(\"%2\",%3").arg(name, path, rest);
}

// The origin defaults to here(), the current process and thread, so only tests that change it ask
// from elsewhere.
bool folderRequest(TBrowserHost *from, const QString &command,
                   const ShellRequests::Origin &origin = ShellRequests::here())
{
    const ShellRequests::Names names = ShellRequests::names();
    return ShellRequests::request(from, names.folderApplication, names.folderTopic, command, origin);
}

} // namespace

class TestShellCapture : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<quint64>("handle");
        QTest::addColumn<qint64>("processId");
        QTest::addColumn<int>("show");
        // After the colon comes the handle, and a second colon introduces the process id; the show
        // command follows the comma.
        QTest::newRow("valid") << "[ViewFolder(\"/tmp/Docs\",:1234:567,3)]"
                               << "ViewFolder"
                               << "/tmp/Docs" << quint64(1234) << qint64(567) << 3;
        // Without a second colon the process id is 0.
        QTest::newRow("valid, no process id") << "[ExploreFolder(\"/tmp\",:42,5)]"
                                              << "ExploreFolder"
                                              << "/tmp" << quint64(42) << qint64(0) << 5;
        // The path runs to the closing quote, so a comma inside it is kept.
        QTest::newRow("a comma in the path") << "[ViewFolder(\"/tmp/a,b\",:9,2)]"
                                             << "ViewFolder"
                                             << "/tmp/a,b" << quint64(9) << qint64(0) << 2;
        // An unquoted path is dropped, but the handle and show command are still read.
        QTest::newRow("no quotes") << "[ViewFolder(/tmp,:7,4)]"
                                   << "ViewFolder"
                                   << "" << quint64(7) << qint64(0) << 4;
        // With no comma after the numbers, the show command falls back to 1.
        QTest::newRow("no second comma") << "[ViewFolder(\"/x\",:7:8)]"
                                         << "ViewFolder"
                                         << "/x" << quint64(7) << qint64(8) << 1;
        // A sign is not read as part of the number, so the show command falls back to 1.
        QTest::newRow("a sign where the show command is") << "[ViewFolder(\"/x\",:7,-3)]"
                                                          << "ViewFolder"
                                                          << "/x" << quint64(7) << qint64(0) << 1;
        // Text that ends early keeps what was read so far and defaults the rest.
        QTest::newRow("running past the end") << "[ViewFolder(\"/x\",:7:"
                                              << "ViewFolder"
                                              << "/x" << quint64(7) << qint64(0) << 1;
        // An unclosed quote leaves the path empty, yet the handle and show command are still
        // found.
        QTest::newRow("one quote") << "[ViewFolder(\"/x,:7,2"
                                   << "ViewFolder"
                                   << "" << quint64(7) << qint64(0) << 2;
        // Characters other than digits make the handle 0, while the show command is still read.
        QTest::newRow("handle no number") << "[F(\"/x\",:1-2+,6)]"
                                          << "F"
                                          << "/x" << quint64(0) << qint64(0) << 6;
        // Text that fits no part of the form yields empty fields, zeros, and a show command of 1.
        QTest::newRow("garbage") << "\x01)(][\""
                                 << ""
                                 << "" << quint64(0) << qint64(0) << 1;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << quint64(0) << qint64(0) << 1;
    }

    void parsing()
    {
        QFETCH(QString, text);
        const FolderCommand command = FolderCommand::parse(text);
        QTEST(command.name, "name");
        QTEST(command.path, "path");
        QTEST(command.handle, "handle");
        QTEST(command.processId, "processId");
        QTEST(command.showCommand, "show");
    }

    void openRequestsNavigateTheAskingPage()
    {
        TBrowserHost asking;
        TBrowserHost other;
        const QString names = ShellRequests::names().openCommand;
        const QString folder = m_files.root() + "/docs";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(folderRequest(&asking, folderCommand(names, folder)));
        // Only the asking host navigates; the other host stays empty.
        QTRY_COMPARE(asking.LocationURL(), QUrl::fromLocalFile(folder + "/").toString()); // a folder listing
        QCOMPARE(other.LocationURL(), QString());

        // An HTML file, its address in quotes.
        const QString page = m_files.write("page.html", "Page");
        const ShellRequests::Names n = ShellRequests::names();
        // Only the quoted part is taken as the address, and the text after it is ignored.
        QVERIFY(ShellRequests::request(&asking, n.htmlApplication, n.htmlTopic, '"' + page + "\" trailing"));
        QTRY_COMPARE(asking.LocationURL(), QUrl::fromLocalFile(page).toString());

        // An empty path with a shared item list: the list's folder.
        const QByteArray list = ItemIdList::FromItems({folder.toUtf8()});
        const quint64 handle = ShellRequests::shareItemIdList(list, QCoreApplication::applicationPid());
        const QString rest = QString(":%1:%2,1)]").arg(handle).arg(QCoreApplication::applicationPid());
        QVERIFY(folderRequest(&other, folderCommand(names, "", rest)));
        // The request takes the shared list, so a second take finds nothing.
        QVERIFY(ShellRequests::takeItemIdList(handle, QCoreApplication::applicationPid()).isNull());
    }

    void requestsNotAnswered_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("another process") << 0;
        QTest::newRow("another thread") << 1;
        QTest::newRow("unknown command") << 2;
        QTest::newRow("wrong topic") << 3;
        QTest::newRow("capture switched off") << 4;
    }

    void requestsNotAnswered()
    {
        QFETCH(int, kind);
        TBrowserHost host;
        const QString folder = m_files.root();
        QString command = folderCommand(ShellRequests::names().openCommand, folder);
        // Each case changes one thing from a request that would otherwise be answered.
        ShellRequests::Origin origin = ShellRequests::here();
        // The thread is never started; its address only stands in as a different thread.
        QThread elsewhere;
        bool answered = false;
        const ShellRequests::Names n = ShellRequests::names();
        switch (kind) {
        case 0:
            origin.processId += 1;
            break;
        case 1:
            origin.thread = &elsewhere;
            break;
        case 2:
            command = folderCommand("Shred", folder);
            break;
        case 4:
            host.DisableErrors.EnableDDE = false;
            break;
        }
        // This case keeps the command but sends it under another topic.
        if (kind == 3)
            answered = ShellRequests::request(&host, n.folderApplication, "Other", command, origin);
        else
            answered = folderRequest(&host, command, origin);
        QVERIFY(!answered);
        // The pause makes sure no navigation happens later either.
        QTest::qWait(200);
        QCOMPARE(host.LocationURL(), QString());
    }

    void requestFromAnotherThreadIsIgnored()
    {
        TBrowserHost host;
        const QString command = folderCommand(ShellRequests::names().openCommand, m_files.root());
        bool answered = true;
        // This is a real call from another thread, not a changed origin. answered starts true, so
        // only a false return passes.
        QThread *thread = QThread::create([&] { answered = folderRequest(&host, command); });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(!answered);
    }

    void exploreAndFindGoToTheDesktopsTools()
    {
        const QString record = m_files.path("handed");
        const QString tool = m_files.path("tool.sh");
        // Each run of the tool appends its own path and the folder as one line to the record.
        QVERIFY(writeScript(tool, QString("echo \"$0 $1\" >> '%1'\n").arg(record)));
        UserStore::user().writeString(StoreKeys::ShellRequests, "File Manager", tool);
        UserStore::user().writeString(StoreKeys::ShellRequests, "Search Tool", tool);

        TBrowserHost host;
        const ShellRequests::Names n = ShellRequests::names();
        QVERIFY(folderRequest(&host, folderCommand(n.exploreCommand, m_files.root())));
        QVERIFY(folderRequest(&host, folderCommand(n.findCommand, m_files.root())));
        QVERIFY(!ShellCapture::busy());
        // Two runs each write the tool path, a space, the folder and a newline. For example, a
        // 10-character tool and a 2-character folder give 2 × (10 + 1 + 2 + 1) = 28 bytes.
        QTRY_COMPARE(QFile(record).exists() ? QFile(record).size() : 0,
                     qint64(2 * (tool.size() + 1 + m_files.root().size() + 1)));
        QTest::qWait(200);
        QCOMPARE(host.LocationURL(), QString()); // the page stays where it was
    }

    void aLinkToAnHtmlFileIsAnsweredByItsPage()
    {
        const QString target = m_files.write("target.html", "Target");
        const QString page = m_files.write(
            "links.html", "Links", QString("<a id='f' href='%1'>file</a>").arg(QUrl::fromLocalFile(target).toString()));
        TBrowserHost host;
        host.resize(400, 300);
        host.show();
        QVERIFY(loadAndWait(host, page));
        TBrowserHost other;
        // Even this refused request leaves the conversation kind at Folder, so a later change to
        // Html can only come from the link click.
        QVERIFY(folderRequest(&other, folderCommand("Unknown", "/")) == false);
        QCOMPARE(ShellCapture::conversationKind(), ShellCapture::Kind::Folder);

        evaluate(host, "document.getElementById('f').click()");
        QTRY_COMPARE_WITH_TIMEOUT(host.LocationURL(), QUrl::fromLocalFile(target).toString(), 10000);
        // It went through the channel, as an HTML request.
        QCOMPARE(ShellCapture::conversationKind(), ShellCapture::Kind::Html);
        QCOMPARE(other.LocationURL(), QString());
    }

    // What the engine would keep of a link must not be lost by answering it:
    // a named place in the file, and links within the page itself.
    void linksKeepTheirPlaceInTheFile()
    {
        // The tall paragraph places #two far down the file, so the fragment matters.
        const QString target =
            m_files.write("chapters.html", "Chapters", "<p style='height:3000px'>top</p><h2 id='two'>two</h2>");
        const QString targetUrl = QUrl::fromLocalFile(target).toString();
        const QString page =
            m_files.write("toc.html", "Contents",
                          QString("<a id='f' href='%1#two'>two</a><a id='here' href='#end'>end</a><p id='end'>end</p>")
                              .arg(targetUrl));
        TBrowserHost host;
        host.resize(400, 300);
        host.show();
        QVERIFY(loadAndWait(host, page));
        // A link within the page keeps the page's address and adds the fragment.
        evaluate(host, "document.getElementById('here').click()");
        QTRY_COMPARE_WITH_TIMEOUT(host.LocationURL(), QUrl::fromLocalFile(page).toString() + "#end", 10000);

        evaluate(host, "document.getElementById('f').click()");
        // The fragment survives when a link to another file is answered.
        QTRY_COMPARE_WITH_TIMEOUT(host.LocationURL(), targetUrl + "#two", 10000);
    }

    // A web page may not open the user's files: its link to a folder is no
    // request of the user's, and the engine refuses it as it would anyway.
    void aWebPageCannotOpenLocalFolders()
    {
        const QString folder = m_files.root() + "/private";
        QVERIFY(QDir().mkpath(folder));
        QHttpServer server;
        server.route("/", [folder] {
            return QHttpServerResponse("text/html", QString("<title>Web</title><a id='f' href='%1'>x</a>")
                                                        .arg(QUrl::fromLocalFile(folder).toString())
                                                        .toUtf8());
        });
        // listen returns 0 on failure, which the QVERIFY catches.
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port);
        TBrowserHost host;
        host.resize(400, 300);
        host.show();
        const QString web = QString("http://127.0.0.1:%1/").arg(port);
        QVERIFY(loadAndWait(host, web));
        evaluate(host, "document.getElementById('f').click()");
        // The pause leaves time for any navigation; the host must stay on the web page.
        QTest::qWait(1500);
        QCOMPARE(host.LocationURL(), web);
    }

    // With no tool to hand a folder to, the request is not carried out.
    void aHandOffThatStartsNothingIsNoSuccess()
    {
        // Both tools point at a path that does not exist, so starting either one fails.
        UserStore::user().writeString(StoreKeys::ShellRequests, "File Manager", m_files.path("no-such-tool"));
        UserStore::user().writeString(StoreKeys::ShellRequests, "Search Tool", m_files.path("no-such-tool"));
        TBrowserHost host;
        const ShellRequests::Names n = ShellRequests::names();
        // The failed start makes the request count as unanswered, and the capture is not left
        // busy.
        QVERIFY(!folderRequest(&host, folderCommand(n.exploreCommand, m_files.root())));
        QVERIFY(!ShellCapture::busy());
    }
};

TAVEX_TEST_MAIN(TestShellCapture)
#include "tst_shellcapture.moc"
