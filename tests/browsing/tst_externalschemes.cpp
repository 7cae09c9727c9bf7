/*
 * Tests what the browser does when a page's link uses a scheme that a desktop program handles. A
 * local HTTP server serves a page that is one large link to a chosen target. initTestCase
 * registers a shell recorder as the desktop's program for foo:, ssh: and mailto: through desktop
 * entries and mimeapps.list. Each test clicks the link, watches for the notice bar that must ask
 * before anything starts, and reads the recorder's output file to see what was launched. init
 * deletes that file and forgets site permissions, so no answer carries over from one test to the
 * next.
 */
#include "browsing/ExternalSchemes.h"
#include "platform/SitePermissions.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ScriptFile.h"
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QDir>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace Fixture;

namespace {

// A page on 127.0.0.1 that is one big link to what "to" names.
class LinkServer
{
public:
    LinkServer()
    {
        // The target is read fully decoded and then HTML-escaped into the href, so quotes in it
        // cannot end the attribute. The anchor is a 300px-high block, so a click at (40,40) always
        // lands on it.
        m_http.route("/link", [](const QHttpServerRequest &request) {
            const QString to = QUrlQuery(request.url()).queryItemValue("to", QUrl::FullyDecoded);
            return QHttpServerResponse("text/html",
                                       QString("<html><head><title>Links</title></head><body style='margin:0'>"
                                               "<a id=link href=\"%1\" style='display:block;height:300px'>the link</a>"
                                               "</body></html>")
                                           .arg(to.toHtmlEscaped())
                                           .toUtf8());
        });
        // The system picks a free port and listen returns it; url() builds every page address from
        // this port.
        m_port = m_http.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &to, const QString &host = "127.0.0.1") const
    {
        // Passing "localhost" reaches the same server as a different site, which the permission
        // tests need.
        QUrl page(QString("http://%1:%2/link").arg(host).arg(m_port));
        QUrlQuery query;
        // The target is percent-encoded first so its own ?, & and # stay inside the one "to"
        // value; for example, mailto:a@b?subject=Hi does not split into page parameters.
        query.addQueryItem("to", QString::fromLatin1(QUrl::toPercentEncoding(to)));
        page.setQuery(query);
        return page.toString(QUrl::FullyEncoded);
    }

private:
    QHttpServer m_http;
    quint16 m_port = 0;
};

// Only visible bars named ExternalSchemeBar count, so a bar that is hidden but still listed does
// not look like an open question.
QList<NoticeBar *> schemeBars(const MainWindow &w)
{
    QList<NoticeBar *> found;
    for (NoticeBar *bar : w.notices()->bars())
        if (bar->objectName() == QLatin1String("ExternalSchemeBar") && !bar->isHidden())
            found << bar;
    return found;
}

QPushButton *button(NoticeBar *bar, const QString &text)
{
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

void clickTheLink(TBrowserHost *engine)
{
    // (40,40) falls inside the 300px block link.
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
}

} // namespace

class TestExternalSchemes : public QObject
{
    Q_OBJECT

    LinkServer m_server;
    QTemporaryDir m_programs;
    std::unique_ptr<MainWindow> m_window;

    // What the desktop's programs were started with, one argument a line.
    QString started() const
    {
        // The recorder appends one argument per line. A missing file means nothing was started and
        // reads as an empty string.
        QFile file(m_programs.filePath("started"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    TBrowserHost *openLinkPage(const QString &to, const QString &host = "127.0.0.1")
    {
        TBrowserHost *engine = m_window->pages().ActiveEngine();
        // The title "Links" confirms that the link page loaded rather than an error page.
        if (!EngineWaits::loadAndWait(*engine, m_server.url(to, host)) || engine->LocationName() != "Links")
            return nullptr;
        // Clicks reach the page once it has been drawn.
        QTest::qWait(300);
        return engine;
    }

private slots:
    // The desktop's programs for foo:, ssh: and mailto: links are our own
    // recorder, named so in its desktop entry; nothing is set for "none:".
    void initTestCase()
    {
        const QString recorder = m_programs.filePath("recorder");
        // Because each argument goes on its own line, a start with "--link foo:x" reads back as
        // "--link\nfoo:x".
        QVERIFY(writeScript(
            recorder,
            QString("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(m_programs.filePath("started"))));
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QVERIFY(QDir().mkpath(applications));
        QString associations = "[Default Applications]\n";
        for (const auto &[scheme, name] : {std::pair{"foo", "Foo Recorder"}, std::pair{"ssh", "Shell Recorder"},
                                           std::pair{"mailto", "Mail Recorder"}}) {
            const QString id = QString("%1-recorder.desktop").arg(scheme);
            QFile entry(applications + "/" + id);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            // Exec offers both %u and %f. The expected outputs hold only --link and the URL, so
            // the program is started with the link and no file argument.
            entry.write(QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 --link %u %f\n")
                            .arg(name, recorder)
                            .toUtf8());
            // The x-scheme-handler lines make each recorder the default for its scheme. "none"
            // gets no line, so it has no program.
            associations += QString("x-scheme-handler/%1=%2;\n").arg(scheme, id);
        }
        QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(associations.toUtf8());
        list.close();
        m_window = window();
    }

    void init()
    {
        QFile::remove(m_programs.filePath("started"));
        // This clears any "Always allow" answer left by an earlier test.
        SitePermissions(UserStore::user()).forgetAll();
    }

    // A clicked link the engine does not show: a question naming the scheme
    // and the program first, nothing started before the answer nor after
    // Cancel; Open starts the program named, with the link alone (a mail
    // link without its files). Links the engine keeps, or could never hand
    // out, ask nothing and start nothing.
    void aLinkOfAnotherScheme_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("startedWith");
        // In the question, %1 is replaced by the page's port before matching. Rows without it
        // match on a plain substring.
        QTest::newRow("foo") << "foo:x"
                             << "127.0.0.1:%1 wants to open a \"foo:\" link with Foo Recorder."
                             << "--link\nfoo:x";
        QTest::newRow("ssh") << "ssh://h"
                             << "wants to open a \"ssh:\" link with Shell Recorder."
                             << "--link\nssh://h";
        // The expected start drops the attach, Attachment and file parameters and keeps subject
        // and body in their order.
        QTest::newRow("mailto with files")
            << "mailto:a@b?attach=/etc/passwd&subject=Hi&Attachment=/etc/shadow&body=B%20C&file=/x"
            << "wants to open a \"mailto:\" link with Mail Recorder."
            << "--link\nmailto:a@b?subject=Hi&body=B%20C";
        // The link sets location 1.5s after the click, so the question follows a later navigation,
        // not the click itself.
        QTest::newRow("from a timer after the click")
            << "javascript:void setTimeout(() => { location.href = 'foo:later' }, 1500)"
            << "wants to open a \"foo:\" link with Foo Recorder."
            << "--link\nfoo:later";
        QTest::newRow("no program set") << "none:x"
                                        << "wants to open a \"none:\" link, but no program is set"
                                        << "";
        QTest::newRow("javascript") << "javascript:void (document.title = 'Ran')"
                                    << ""
                                    << "";
        QTest::newRow("file from a web page") << "file:///etc/passwd"
                                              << ""
                                              << "";
        QTest::newRow("data at the top") << "data:text/html,<title>Data</title>"
                                         << ""
                                         << "";
        // A 40-character scheme must produce no question and start nothing.
        QTest::newRow("overlong scheme") << QString(40, 'a') + ":x"
                                         << ""
                                         << "";
    }

    void aLinkOfAnotherScheme()
    {
        QFETCH(QString, link);
        QFETCH(QString, question);
        QFETCH(QString, startedWith);
        TBrowserHost *engine = openLinkPage(link);
        QVERIFY(engine);
        clickTheLink(engine);
        // For rows that expect no question, the test waits 2.5s, which outlasts the 1.5s timer
        // case, before checking. The javascript row may have retitled the page "Ran".
        if (question.isEmpty()) {
            QTest::qWait(2500);
            QVERIFY(schemeBars(*m_window).isEmpty());
            QCOMPARE(started(), QString());
            QVERIFY(engine->LocationName() == "Links" || engine->LocationName() == "Ran");
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
        NoticeBar *bar = schemeBars(*m_window).first();
        // The port is taken from the page's address; it is empty when that address has no explicit
        // port.
        const QString port =
            QUrl(engine->LocationURL()).port() > 0 ? QString::number(QUrl(engine->LocationURL()).port()) : QString();
        QVERIFY2(bar->text().contains(QString(question).replace("%1", port)), qPrintable(bar->text()));
        // Nothing may start while the question is still open.
        QTest::qWait(500);
        QCOMPARE(started(), QString());
        // The "none:" row offers only Cancel, because there is no program to open.
        if (startedWith.isEmpty()) {
            QVERIFY(!button(bar, "Open"));
            button(bar, "Cancel")->click();
            QTRY_VERIFY(schemeBars(*m_window).isEmpty());
            return;
        }
        button(bar, "Cancel")->click();
        QTRY_VERIFY(schemeBars(*m_window).isEmpty());
        QTest::qWait(500);
        QCOMPARE(started(), QString());

        // Cancel is not remembered, so a second click must ask again.
        clickTheLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
        button(schemeBars(*m_window).first(), "Open")->click();
        QTRY_COMPARE(started(), startedWith);
        QTRY_VERIFY(schemeBars(*m_window).isEmpty());
    }

    // "Always allow" answers later links of that site and scheme at once,
    // not another site's nor another scheme's; clearing the site
    // permissions asks again.
    void alwaysAllowHoldsForTheSiteAndSchemeUntilCleared()
    {
        TBrowserHost *engine = openLinkPage("foo:first");
        QVERIFY(engine);
        clickTheLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
        NoticeBar *bar = schemeBars(*m_window).first();
        // The bar's only checkbox is the "Always allow" choice.
        bar->findChild<QCheckBox *>()->setChecked(true);
        button(bar, "Open")->click();
        QTRY_COMPARE(started(), QString("--link\nfoo:first"));

        QFile::remove(m_programs.filePath("started"));
        // openLinkPage reloads the same active engine, so the click at 237 lands on the new
        // "foo:again" page.
        QVERIFY(openLinkPage("foo:again"));
        clickTheLink(engine);
        QTRY_COMPARE(started(), QString("--link\nfoo:again"));
        QVERIFY(schemeBars(*m_window).isEmpty());

        // One pass uses a different scheme on the same site; the other uses the same scheme on
        // another host name. Both must still ask.
        for (const auto &[to, host] : {std::pair{"ssh://h", "127.0.0.1"}, std::pair{"foo:elsewhere", "localhost"}}) {
            QVERIFY(openLinkPage(to, host));
            clickTheLink(engine);
            QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
            button(schemeBars(*m_window).first(), "Cancel")->click();
            QTRY_VERIFY(schemeBars(*m_window).isEmpty());
        }

        SitePermissions(UserStore::user()).forgetAll(); // what "Clear Site Permissions" does
        QFile::remove(m_programs.filePath("started"));
        QVERIFY(openLinkPage("foo:cleared"));
        clickTheLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
        // The wait shows that the cleared permission no longer starts the program without an
        // answer.
        QTest::qWait(500);
        QCOMPARE(started(), QString());
        button(schemeBars(*m_window).first(), "Cancel")->click();
    }

    // A question goes once its page has gone to another site: left over
    // that site, it would read as the new site's, and Open would hand out
    // what the old one asked for.
    void aQuestionGoesWhenItsPageGoesElsewhere()
    {
        TBrowserHost *engine = openLinkPage("foo:asked");
        QVERIFY(engine);
        clickTheLink(engine);
        QTRY_COMPARE_WITH_TIMEOUT(schemeBars(*m_window).size(), 1, 10000);
        // The same engine goes to a page served under "localhost", a different site. That page's
        // link is never clicked.
        QVERIFY(openLinkPage("https://example.invalid/", "localhost"));
        QTRY_VERIFY(schemeBars(*m_window).isEmpty());
        QCOMPARE(started(), QString());
    }

    void cleanupTestCase() { m_window.reset(); }
};

TAVEX_TEST_MAIN(TestExternalSchemes)
#include "tst_externalschemes.moc"
