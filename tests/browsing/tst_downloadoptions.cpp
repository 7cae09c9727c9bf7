#include "browsing/DownloadOptions.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QImage>
#include <QWebEngineSettings>

using namespace Fixture;

namespace {

QList<QAction *> items(const MainMenu &m)
{
    return {m.mniLoadImages,        m.mniLoadVideos,  m.mniAllowBGSounds,
            m.mniDisableJavascript, m.mniDisableJava, m.mniDisableActiveX};
}

bool everyPageHas(const PageList &pages, DownloadControl flag, bool set)
{
    for (int i = 0; i < pages.PageCount(); ++i)
        if (pages.PageEngine(i)->DownloadOptions().contains(flag) != set)
            return false;
    return true;
}

} // namespace

class TestDownloadOptions : public QObject
{
    Q_OBJECT

    PageFolder m_files;
    QString m_page;

    // The image's width as the page shows it and the page's title, which its script changes.
    static QPair<int, QString> loadedAs(TBrowserHost *engine, const QString &page)
    {
        if (!EngineWaits::loadAndWait(*engine, page))
            return {-1, "(not loaded)"};
        const int width = EngineWaits::evaluate(*engine, "document.getElementById('p').naturalWidth").toInt();
        return {width, engine->LocationName()};
    }

private slots:
    void initTestCase()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_files.path("pic.png")));
        m_page =
            m_files.write("page.html", "Not Run", "<img id='p' src='pic.png'><script>document.title='Ran'</script>");
    }

    void eachItemSwitchesItsFlagOnEveryPage_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("checkedAtFirst");
        for (int position = 0; position < 6; ++position)
            QTest::addRow("%d", position) << position << (position < 3);
    }

    void eachItemSwitchesItsFlagOnEveryPage()
    {
        QFETCH(int, position);
        QFETCH(bool, checkedAtFirst);
        auto w = window();
        titledPages(*w, 3);
        QAction *item = items(w->menu()).at(position);
        const DownloadControl flag = DownloadOptions::flagOf(position);
        QCOMPARE(item->isChecked(), checkedAtFirst);
        QVERIFY(everyPageHas(w->pages(), flag, checkedAtFirst));

        const size_t traced = w->trace().size();
        item->trigger();
        QCOMPARE(item->isChecked(), !checkedAtFirst);
        QVERIFY(everyPageHas(w->pages(), flag, !checkedAtFirst));
        QCOMPARE(w->trace().size(), traced + 3);
        QVERIFY(w->trace().lastLine().startsWith("LocationURL: "));

        item->trigger();
        QVERIFY(everyPageHas(w->pages(), flag, checkedAtFirst));
        // The other flags were left alone.
        for (int other = 0; other < 6; ++other)
            QVERIFY(everyPageHas(w->pages(), DownloadOptions::flagOf(other), other < 3));
    }

    void imagesAndScriptsReallyGoOffAndNewPagesFollow()
    {
        auto w = window();
        titledPages(*w, 3);
        w->menu().mniLoadImages->trigger();
        w->menu().mniDisableJavascript->trigger();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(loadedAs(w->pages().PageEngine(i), m_page), qMakePair(0, QString("Not Run")));

        // A page opened after the click follows the check marks.
        w->pages().NewPage();
        QCOMPARE(loadedAs(w->pages().ActiveEngine(), m_page), qMakePair(0, QString("Not Run")));

        w->menu().mniLoadImages->trigger();
        w->menu().mniDisableJavascript->trigger();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(loadedAs(w->pages().PageEngine(i), m_page), qMakePair(40, QString("Ran")));
    }

    void checkMarksKeptAndFollowedAtStart()
    {
        {
            auto w = window();
            w->menu().mniLoadImages->trigger();
            w->menu().mniDisableJava->trigger();
            w->close();
        }
        // The page made at start and a page opened from the command line follow them.
        MainWindow w({m_page});
        w.show();
        QTRY_VERIFY(w.startupHomeHandled());
        QVERIFY(!w.menu().mniLoadImages->isChecked());
        QVERIFY(w.menu().mniDisableJava->isChecked());
        QVERIFY(everyPageHas(w.pages(), DownloadControl::DLCTL_DLIMAGES, false));
        QVERIFY(everyPageHas(w.pages(), DownloadControl::DLCTL_NO_JAVA, true));
        QVERIFY(!w.pages().ActiveEngine()->page()->settings()->testAttribute(QWebEngineSettings::AutoLoadImages));
        QVERIFY(w.trace().lastLine().startsWith("LocationURL: "));
    }
};

TAVEX_TEST_MAIN(TestDownloadOptions)
#include "tst_downloadoptions.moc"
