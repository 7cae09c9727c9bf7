#include "app/FileCommands.h"
#include "app/StatusPanels.h"
#include "app/TabStrip.h"
#include "browsing/EngineEvents.h"
#include "browsing/EventTrace.h"
#include "browsing/Navigation.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

using namespace Fixture;

class TestEngineEvents : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void progressRule_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("stored");
        QTest::newRow("half") << 5 << 10 << 800;
        QTest::newRow("finished") << -1 << 100 << -1;
        QTest::newRow("no maximum is ignored") << 50 << 0 << 123;
        QTest::newRow("truncated") << 1 << 3 << 533;
    }

    void progressRule()
    {
        QFETCH(int, progress);
        QFETCH(int, maximum);
        QFETCH(int, stored);
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        w->pages().PageAt(0)->Progress = 123;
        emit engine->ProgressChange(engine, progress, maximum);
        QCOMPARE(w->pages().PageAt(0)->Progress, stored);
        if (maximum != 0)
            QCOMPARE(w->trace().lastLine(), QString("Progress: 0: %1 from %2").arg(progress).arg(maximum));
    }

    void aRealLoadEndsIdleWithItsTitle()
    {
        auto w = window();
        w->addressBox()->setEditText(m_files.write("real.html", "Real Title"));
        w->navigation().GoToAddress();
        QCOMPARE(w->pages().PageAt(0)->Progress, 0);
        QTRY_COMPARE(w->windowTitle(), QString("Real Title - Browser Tavex"));
        QTRY_COMPARE(w->pages().PageAt(0)->Progress, -1);
        const QStringList trace = w->trace().lines();
        QVERIFY(trace.filter(QRegularExpression("^FindAddress; LocationURL=\"about:blank\"$")).size() == 1);
        QVERIFY(!trace.filter(QRegularExpression("^BeforeNavigate2: file://.*real.html$")).isEmpty());
        QVERIFY(!trace.filter(QRegularExpression("^NavigateComplete2: file://.*real.html$")).isEmpty());
        QVERIFY(trace.contains("TitleChange: Real Title"));
        QVERIFY(trace.contains("DownloadBegin") && trace.contains("DownloadComplete"));
        QCOMPARE(w->addressBox()->currentText(), QUrl::fromLocalFile(m_files.path("real.html")).toString());
        QCOMPARE(w->recent().entry(0), m_files.path("real.html"));
    }

    // Each step ends when the engine has finished loading; after every one
    // the page's Title (tab, Tabs menu, caption) is the shown document's.
    void titleFollowsTheDocument_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("title");
        QTest::newRow("same address twice") << QStringList{"go a", "go a"} << "Page A";
        QTest::newRow("same title, another page") << QStringList{"go same1", "go same2"} << "Same";
        QTest::newRow("refresh") << QStringList{"go a", "refresh"} << "Page A";
        QTest::newRow("back and forward between same titles")
            << QStringList{"go same1", "go same2", "back", "forward", "back"} << "Same";
        QTest::newRow("typed again after back") << QStringList{"go a", "go same1", "back", "go a"} << "Page A";
        QTest::newRow("no title element") << QStringList{"go a", "go untitled"} << QString();
    }

    void titleFollowsTheDocument()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, title);
        m_files.write("a.html", "Page A");
        m_files.write("same1.html", "Same", "<p>one</p>");
        m_files.write("same2.html", "Same", "<p>two</p>");
        QFile untitled(m_files.path("untitled.html"));
        QVERIFY(untitled.open(QIODevice::WriteOnly));
        untitled.write("<!DOCTYPE html><html><body>no title here</body></html>");
        untitled.close();

        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *engine = pages.ActiveEngine();
        for (const QString &step : steps) {
            QSignalSpy finished(engine, &TWebBrowser::DownloadComplete);
            if (step.startsWith("go ")) {
                w->addressBox()->setEditText(m_files.path(step.mid(3) + ".html"));
                w->navigation().GoToAddress();
            } else if (step == "refresh") {
                w->navigation().Refresh();
            } else if (step == "back") {
                w->navigation().Back();
            } else if (step == "forward") {
                w->navigation().Forward();
            }
            QVERIFY2(finished.wait(20000), qPrintable(step));
            QTRY_COMPARE(pages.PageAt(0)->Title, engine->LocationName());
        }
        // A document without a title gets the engine's own name for it.
        const QString expected = title.isEmpty() ? engine->LocationName() : title;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(pages.PageAt(0)->Title, expected);
        QCOMPARE(w->tabStrip()->tabText(0).trimmed(), EngineEvents::ShortTitle(expected, 30));
        QCOMPARE(w->windowTitle(), expected + " - Browser Tavex");
        QCOMPARE(w->menu().mnuTabsMenu->actions().last()->text().remove('&'),
                 EngineEvents::ShortTitle(expected, 30).remove('&'));
    }

    void blankAddressSendsNothing()
    {
        auto w = window();
        const int lines = int(w->trace().size());
        w->addressBox()->setEditText("   ");
        w->navigation().GoToAddress();
        QCOMPARE(w->addressBox()->currentText(), QString());
        QCOMPARE(int(w->trace().size()), lines);
        QVERIFY(!w->recent().isShown(0));

        w->navigation().NewCurrent(); // empty box: a blank page, nothing sent
        QCOMPARE(w->pages().PageCount(), 2);
        QVERIFY(!w->recent().isShown(0));
    }

    void backgroundPagesKeepTheirPlace()
    {
        auto w = window();
        PageList &pages = w->pages();
        TBrowserHost *background = pages.PageEngine(0);
        pages.NewPage();
        w->addressBox()->setEditText("typing in progress");

        background->Navigate(m_files.write("bg1.html", "Background One"));
        QVERIFY(loaded(background));
        background->Navigate(m_files.write("bg2.html", "Background Two"));
        QTRY_VERIFY(pages.PageAt(0)->CanGoBack);
        QCOMPARE(w->addressBox()->currentText(), QString("typing in progress"));
        QVERIFY(!w->toolBar().tbBack->isEnabled());
        QTRY_COMPARE(pages.PageAt(0)->Title, QString("Background Two"));
        QCOMPARE(w->windowTitle(), QString("Browser Tavex "));

        emit background->StatusTextChange(background, "from the background");
        QCOMPARE(w->statusPanels()->text(0), QString("from the background"));

        pages.SelectTab(0);
        pages.ActivatePage();
        QVERIFY(w->toolBar().tbBack->isEnabled());
        QVERIFY(!w->toolBar().tbForward->isEnabled());
    }

    // A page that arrives while the user types an address in the box leaves
    // the typing alone; once the box is left, the box follows the page again.
    void typingInTheAddressBoxOutlastsTheLoad()
    {
        auto w = window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QLineEdit *edit = w->addressBox()->lineEdit();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->clear();
        QTest::keyClicks(edit, "half typed");

        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->Navigate(m_files.write("arrives.html", "Arrives"));
        QVERIFY(loaded(engine));
        QTRY_COMPARE(w->pages().PageAt(0)->Title, QString("Arrives"));
        QCOMPARE(w->addressBox()->currentText(), QString("half typed"));

        engine->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        const QString next = m_files.write("next.html", "Next");
        engine->Navigate(next);
        QTRY_COMPARE(w->addressBox()->currentText(), QUrl::fromLocalFile(next).toString());
    }

    void aLinkWithATargetOpensANewActiveTab()
    {
        auto w = window();
        PageList &pages = w->pages();
        const QString target = m_files.write("target.html", "Target Page");
        w->files().OpenAddress(
            m_files.write("links.html", "Links",
                          "<a id='l' href='target.html' target='_blank' style='display:block;height:100vh'>open</a>"));
        QVERIFY(loaded(pages.ActiveEngine()));
        pages.NewPage(); // a page right of it: the new tab goes between
        pages.SelectTab(0);
        pages.ActivatePage();
        // The user's click: a page's own script opens no window by itself.
        TBrowserHost *links = pages.ActiveEngine();
        QWidget *drawn = links->focusProxy() ? links->focusProxy() : links;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::mouseClick(drawn, Qt::LeftButton, {}, drawn->rect().center());
                return QTest::qWaitFor([&] { return pages.PageCount() == 3; }, 1000);
            },
            10000));
        QCOMPARE(pages.ActiveTabIndex(), 1);
        QTRY_COMPARE(pages.PageAt(1)->Title, QString("Target Page"));
        QCOMPARE(pages.PageEngine(1)->LocationURL(), QUrl::fromLocalFile(target).toString());
        QCOMPARE(pages.PageAt(0)->Title, QString("Links"));
    }

    void commandStateIsIgnoredWhileClosing()
    {
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        w->close();
        emit engine->CommandStateChange(engine, 2, true);
        QVERIFY(!w->pages().PageAt(0)->CanGoBack);
    }

    void clipboardOpensInANewPage()
    {
        auto w = window();
        QApplication::clipboard()->setText(m_files.write("clip.html", "Clipped"));
        w->toolBar().mniClipboard->trigger();
        QCOMPARE(w->pages().PageCount(), 2);
        QTRY_COMPARE(w->pages().PageAt(1)->Title, QString("Clipped"));
    }

    void historyPanelToggle()
    {
        auto w = window();
        QVERIFY(!w->historyPanel()->isVisible());
        w->toolBar().tbHistory->trigger();
        QVERIFY(w->historyPanel()->isVisible());
        QVERIFY(w->historySplitterHandle()->isVisible());
        w->toolBar().tbHistory->trigger();
        QVERIFY(!w->historyPanel()->isVisible());
        QVERIFY(!w->historySplitterHandle()->isVisible());
    }

    void traceIsBounded()
    {
        EventTrace trace;
        for (size_t i = 0; i < EventTrace::kMaxLines + 5; ++i)
            trace.append(QString::number(i));
        QCOMPARE(trace.size(), EventTrace::kMaxLines);
        QCOMPARE(trace.lines().first(), QString("5"));
        QCOMPARE(trace.lastLine(), QString::number(EventTrace::kMaxLines + 4));
    }
};

TAVEX_TEST_MAIN(TestEngineEvents)
#include "tst_engineevents.moc"
