/*
 * Exercises the history list view, a tree of periods, sites and pages that is browsed one level at
 * a time by keyboard, mouse or GoUp. It also covers type-ahead, lazily looked-up row icons, and
 * the view's place in the main window. Each test builds a fresh temporary HistoryStore through
 * History, then shows a THistoryListView over it through ShownList. It drives the view with QTest
 * events and reads the rows back through the model. Depth counts levels below the root: 0 shows
 * periods, 1 shows sites and 2 shows pages. Choosing a page does not browse; it raises
 * OnURLSelected, or in the main window opens a new page.
 */
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "host/BrowserHost.h"
#include "platform/HistoryStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/HistoryListModel.h"
#include "widgets/HistoryListView.h"
#include "widgets/HistoryPanel.h"

#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Reads each row's column-0 display text in model order, so a test can compare a whole level at
// once.
QStringList rows(const THistoryListView &view)
{
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        names << view.model()->index(row, 0).data().toString();
    return names;
}

// Gives an empty string when nothing is current, since an invalid index yields a null QVariant.
QString currentName(const THistoryListView &view)
{
    return view.currentIndex().data().toString();
}

// A history of today: two sites, the first with five pages.
struct History
{
    // Declared before store so the directory exists when the database opens; the store is
    // destroyed first and the directory is then removed with its files.
    QTemporaryDir dir;
    HistoryStore store{dir.filePath("history.sqlite")};

    History()
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (const char *title : {"Zebra", "Banana", "apricot", "Cherry", "Apple"})
            store.recordVisit(QStringLiteral("http://a.test/%1").arg(QString(title).toLower()), title, now);
        // b.test gets a single page, giving a second site that sorts after a.test.
        store.recordVisit("http://b.test/", "Bee", now);
    }
};

// A list shown on the screen, at the top of the history.
struct ShownList
{
    THistoryListView view;
    explicit ShownList(HistoryStore &store)
        : view(store)
    {
        // Only some rows fit in 300 pixels, which leaves far rows unseen in iconsOnlyForShownRows.
        view.resize(200, 300);
        view.show();
        // Loaded() is called before waiting for exposure, and every test starts at the root level.
        view.Loaded();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
};

} // namespace

class TestHistoryList : public QObject
{
    Q_OBJECT

private slots:
    // Enter opens folders; Backspace goes up and, at the top, only beeps.
    void browseAndGoUp()
    {
        History h;
        ShownList s(h.store);
        THistoryListView &view = s.view;
        // At the root the only row is Today.
        QCOMPARE(rows(view), QStringList({"Today"}));
        QCOMPARE(view.depth(), 0);
        // GoUp reports false at depth 0, and Backspace changes nothing there.
        QVERIFY(!view.GoUp());
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(rows(view), QStringList({"Today"}));

        // Return opens the current row, and the first row of the new level becomes current and
        // selected.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(rows(view), QStringList({"a.test", "b.test"}));
        QCOMPARE(view.depth(), 1);
        QCOMPARE(currentName(view), QString("a.test"));
        QVERIFY(view.selectionModel()->isSelected(view.currentIndex()));

        // Key_Enter opens a folder just as Return does; pages sort ignoring case, so "apricot"
        // falls between "Apple" and "Banana".
        QTest::keyClick(&view, Qt::Key_Enter);
        QCOMPARE(rows(view), QStringList({"Apple", "apricot", "Banana", "Cherry", "Zebra"}));
        QCOMPARE(view.depth(), 2);
        // Each Backspace goes up exactly one level.
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(rows(view), QStringList({"a.test", "b.test"}));
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(rows(view), QStringList({"Today"}));
        QCOMPARE(view.depth(), 0);
        QVERIFY(!view.GoUp());
    }

    void emptyFolderSelectsNothing()
    {
        History h;
        ShownList s(h.store);
        // The last period holds none of the visits, which were all recorded now, so browsing it
        // yields an empty level.
        const HistoryStore::Period old = HistoryStore::allPeriods(QDateTime::currentDateTime()).last();
        // Starts from the root item and turns it into a period folder by setting its kind, name
        // and bounds.
        ShellNamespace::Item period = ShellNamespace::historyRoot();
        period.kind = ShellNamespace::Item::HistoryPeriod;
        period.displayName = old.name;
        period.periodBegin = old.begin;
        period.periodEnd = old.end;
        // With no rows there is nothing to make current, so currentIndex stays invalid.
        s.view.Browse(period);
        QCOMPARE(s.view.model()->rowCount(), 0);
        QVERIFY(!s.view.currentIndex().isValid());
        // GoUp still returns true from an empty folder and lands on the root list.
        QVERIFY(s.view.GoUp());
        QCOMPARE(rows(s.view), QStringList({"Today"}));
    }

    // Type-ahead from the row after the current one, ignoring case, wrapping
    // to the top; the last row is found too.
    void typeAhead_data()
    {
        // start is the row made current before typing; found is the current row's name afterwards,
        // among Apple, apricot, Banana, Cherry and Zebra.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("next match below") << 0 << "b"
                                          << "Banana";
        QTest::newRow("case ignored, longer prefix") << 0 << "APR"
                                                     << "apricot";
        // From Cherry (row 3), "a" finds nothing in Zebra below it, wraps, and stops on Apple (row
        // 0).
        QTest::newRow("wraps to the top") << 3 << "a"
                                          << "Apple";
        // From Zebra (row 4), the search wraps round to Banana (row 2).
        QTest::newRow("wraps past the current row") << 4 << "ban"
                                                    << "Banana";
        QTest::newRow("the last row") << 0 << "z"
                                      << "Zebra";
        // From Banana (row 2), "q" matches no row, so the current row stays.
        QTest::newRow("no match keeps the row") << 2 << "q"
                                                << "Banana";
    }

    void typeAhead()
    {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        History h;
        ShownList s(h.store);
        // Two Returns reach the a.test pages: the first opens Today, and the second opens a.test,
        // which is current after opening.
        QTest::keyClick(&s.view, Qt::Key_Return);
        QTest::keyClick(&s.view, Qt::Key_Return);
        s.view.setCurrentIndex(s.view.model()->index(start, 0));
        QTest::keyClicks(&s.view, typed);
        QCOMPARE(currentName(s.view), found);
    }

    // A page, by Enter or a double-click: only OnURLSelected, with its address.
    void choosingAPageRaisesOnURLSelected()
    {
        History h;
        ShownList s(h.store);
        QStringList chosen;
        // Collects each chosen URL and checks that the sender is the view itself.
        s.view.OnURLSelected = [&](THistoryListView *sender, const QString &url) {
            QCOMPARE(sender, &s.view);
            chosen << url;
        };
        QTest::keyClick(&s.view, Qt::Key_Return);
        const QModelIndex second = s.view.model()->index(1, 0);
        // visualRect is invalid until the row is laid out, so the test waits before using it as a
        // click position.
        QTRY_VERIFY(s.view.visualRect(second).isValid()); // laid out
        // A double-click is a click, then the second press.
        QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, s.view.visualRect(second).center());
        QTest::mouseDClick(s.view.viewport(), Qt::LeftButton, {}, s.view.visualRect(second).center());
        QCOMPARE(rows(s.view), QStringList({"Bee"}));
        // Opening folders raises no OnURLSelected.
        QVERIFY(chosen.isEmpty());
        // Bee is current after opening, so Return chooses it and passes its recorded address.
        QTest::keyClick(&s.view, Qt::Key_Return);
        QCOMPARE(chosen, QStringList({"http://b.test/"}));
        QTest::mouseDClick(s.view.viewport(), Qt::LeftButton, {}, s.view.visualRect(s.view.currentIndex()).center());
        QCOMPARE(chosen, QStringList({"http://b.test/", "http://b.test/"}));
        // Choosing a page leaves the view at depth 2.
        QCOMPARE(s.view.depth(), 2);
    }

    void iconsOnlyForShownRows()
    {
        History h;
        const QDateTime now = QDateTime::currentDateTime();
        QList<HistoryStore::Visit> visits;
        // Adds 300 more pages, zero-padded to three digits (i=7 gives "Page 007"), so they sort in
        // numeric order; with the five earlier pages, a.test holds 305.
        for (int i = 0; i < 300; ++i)
            visits.append({QStringLiteral("http://a.test/p%1").arg(i, 3, 10, QChar('0')),
                           QStringLiteral("Page %1").arg(i, 3, 10, QChar('0')), now});
        // recordVisits stores the whole batch and reports success.
        QVERIFY(h.store.recordVisits(visits));
        ShownList s(h.store);
        QTest::keyClick(&s.view, Qt::Key_Return);
        QTest::keyClick(&s.view, Qt::Key_Return);
        const HistoryListModel *model = s.view.historyModel();
        QCOMPARE(model->rowCount(), 305);
        // Rows shown at the top get their icons, while row 250 is off-screen and stays pending.
        QTRY_VERIFY(!model->iconPending(0));
        QVERIFY(model->iconPending(250));
        // Scrolling row 250 into view starts its lookup; row 120, near neither the top nor row
        // 250, stays pending.
        s.view.scrollTo(model->index(250), QAbstractItemView::PositionAtCenter);
        QTRY_VERIFY(!model->iconPending(250));
        QVERIFY(model->iconPending(120));
        // A looked-up icon draws something; the stand-in is blank.
        const QImage shown = model->index(250).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        // Scans the pixels until any non-transparent one appears; both loop conditions stop at the
        // first hit.
        bool drawn = false;
        for (int y = 0; y < shown.height() && !drawn; ++y)
            for (int x = 0; x < shown.width() && !drawn; ++x)
                drawn = qAlpha(shown.pixel(x, y)) != 0;
        QVERIFY(drawn);
    }

    // Rows are laid out before their icons are looked up, and still have
    // room for them.
    void rowsHaveRoomForIcons()
    {
        History h;
        ShownList s(h.store);
        QTest::keyClick(&s.view, Qt::Key_Return);
        const HistoryListModel *model = s.view.historyModel();
        // Waits for the first row's icon, then checks that the row is at least the style's small
        // icon size tall; the failure message prints the measured height.
        QTRY_VERIFY(!model->iconPending(0));
        QVERIFY2(s.view.visualRect(model->index(0)).height() >= s.view.style()->pixelMetric(QStyle::PM_SmallIconSize),
                 qPrintable(QString::number(s.view.visualRect(model->index(0)).height())));
    }

    // The main window's panel: the History button shows it with its splitter,
    // the up button goes up, a page opens in a new page.
    void inTheMainWindow()
    {
        // Writes a local HTML file and records its file URL in the user's store, so it appears in
        // the window's history.
        PageFolder pages;
        const QString page = QUrl::fromLocalFile(pages.write("h.html", "Hist Page")).toString();
        HistoryStore::user().recordVisit(page, "Hist Page");
        auto w = Fixture::window();
        // The panel starts hidden; the toolbar's History action shows both it and its splitter
        // handle.
        QVERIFY(!w->historyPanel()->isVisible());
        w->toolBar().tbHistory->trigger();
        QVERIFY(w->historyPanel()->isVisible());
        QVERIFY(w->historySplitterHandle()->isVisible());
        // The panel reaches its width asynchronously, so the check retries.
        QTRY_VERIFY(w->historyPanel()->width() >= 150);
        THistoryListView *list = w->historyList();
        QCOMPARE(rows(*list), QStringList({"Today"}));
        QTest::keyClick(list, Qt::Key_Return);
        // Visits to local file URLs are grouped under the site named My Computer.
        QVERIFY(rows(*list).contains("My Computer"));
        list->setCurrentIndex(list->model()->index(int(rows(*list).indexOf("My Computer")), 0));
        // The panel's up button goes up one level, from the sites back to Today.
        w->historyPanel()->upButton()->click();
        QCOMPARE(rows(*list), QStringList({"Today"}));
        QTest::keyClick(list, Qt::Key_Return);
        list->setCurrentIndex(list->model()->index(int(rows(*list).indexOf("My Computer")), 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rows(*list), QStringList({"Hist Page"}));

        // The page count is taken before choosing, to check that exactly one page is added.
        const int count = w->pages().PageCount();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w->pages().PageCount(), count + 1);
        QVERIFY(Fixture::loaded(w->pages().ActiveEngine()));
        QCOMPARE(w->pages().ActiveEngine()->LocationURL(), page);
        // The new page is appended last and made active: with count pages before it, its index is
        // count.
        QCOMPARE(w->pages().ActiveTabIndex(), count);
    }
};

TAVEX_TEST_MAIN(TestHistoryList)
#include "tst_historylist.moc"
