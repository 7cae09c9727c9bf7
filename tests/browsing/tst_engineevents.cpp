#include "app/FileCommands.h"
#include "app/StatusPanels.h"
#include "browsing/EventTrace.h"
#include "browsing/Navigation.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>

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

    void aLinkWithATargetOpensANewActiveTab()
    {
        auto w = window();
        PageList &pages = w->pages();
        const QString target = m_files.write("target.html", "Target Page");
        w->files().OpenAddress(
            m_files.write("links.html", "Links", "<a id='l' href='target.html' target='_blank'>open</a>"));
        QVERIFY(loaded(pages.ActiveEngine()));
        pages.NewPage(); // a page right of it: the new tab goes between
        pages.SelectTab(0);
        pages.ActivatePage();
        pages.ActiveEngine()->page()->runJavaScript("document.getElementById('l').click()");
        QTRY_COMPARE(pages.PageCount(), 3);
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
