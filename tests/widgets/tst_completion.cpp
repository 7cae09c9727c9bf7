/*
 * Checks the address box's suggestions end to end. Each history test refills the shared user
 * history through recordFixture, builds a CompletionModel over it, waits for the model's indexed
 * signal and only then calls complete, reading rows back by UrlRole. Typed addresses come either
 * from a callback on the model or from the user store under StoreKeys::TypedUrls, and are listed
 * with the history matches. The history and user store are the same objects in every test, so the
 * tests that read them rewrite them first. The options dialog's clearing buttons and the about box
 * are checked through their child widgets.
 */
#include "host/ClearingActions.h"
#include "platform/HistoryStore.h"
#include "platform/UserStore.h"
#include "support/TestEnvironment.h"
#include "widgets/AboutBox.h"
#include "widgets/AddressCombo.h"
#include "widgets/BrowserOptionsDialog.h"
#include "widgets/CompletionModel.h"
#include "widgets/CompletionPopup.h"
#include "widgets/TypedUrls.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Taken once, when the program starts, so every fixture visit is dated against the same moment and
// the order of recency holds in every test.
const QDateTime kNow = QDateTime::currentDateTime();

// A small history: news visited most, docs most recently, an old page once.
void recordFixture(HistoryStore &history)
{
    // Clearing first keeps pages recorded by other tests, such as the fresh and late ones, out of
    // the counts and orders checked below.
    history.clear();
    QList<HistoryStore::Visit> visits;
    // Five visits to one address make news the most visited, though two days old.
    for (int i = 0; i < 5; ++i)
        visits.append({"https://www.news.test/", "Daily News", kNow.addDays(-2)});
    // Two visits a minute ago: docs is the most recent page, second in count.
    for (int i = 0; i < 2; ++i)
        visits.append({"http://docs.test/guide", "Network Guide", kNow.addSecs(-60)});
    visits.append({"http://nearby.test/", "Old page", kNow.addDays(-9)});
    // Unrelated matches none of the texts typed in these tests, so any row for it would show
    // filtering had failed.
    visits.append({"http://other.test/", "Unrelated", kNow});
    // A failing QVERIFY here returns only from this helper; the failure is recorded, but the
    // calling test runs on.
    QVERIFY(history.recordVisits(visits));
}

QStringList urls(const CompletionModel &model)
{
    // The rows in model order, so a comparison checks order as well as content.
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row)
        all << model.index(row).data(CompletionModel::UrlRole).toString();
    return all;
}

} // namespace

// Every test works on HistoryStore::user(), the same store handed to the address box in
// typingInTheBox.
class TestCompletion : public QObject
{
    Q_OBJECT

    HistoryStore &history() { return HistoryStore::user(); }

private slots:
    void suggestionsAndTheirOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // 'n' starts a word in all three pages: news in the host, Network in the docs title,
        // nearby in the host. They come by visit count, 5, 2, 1; Unrelated has no word starting
        // with n.
        QTest::newRow("address, most visited first")
            << "n" << QStringList{"https://www.news.test/", "http://docs.test/guide", "http://nearby.test/"};
        QTest::newRow("without www. and scheme") << "news" << QStringList{"https://www.news.test/"};
        QTest::newRow("typed scheme") << "http://doc" << QStringList{"http://docs.test/guide"};
        QTest::newRow("title word, any case") << "GUI" << QStringList{"http://docs.test/guide"};
        // 'ews' lies inside news but starts no word, so nothing is suggested.
        QTest::newRow("inside a word: no") << "ews" << QStringList{};
        QTest::newRow("typed address first") << "ty" << QStringList{"http://typed.test/"};
    }
    void suggestionsAndTheirOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        recordFixture(history());
        CompletionModel model(&history());
        // A callback stands in for the user store, so this test does not depend on what other
        // tests wrote under StoreKeys::TypedUrls.
        model.setTypedUrls([] { return QStringList{"http://typed.test/"}; });
        // The spy is made after the model, so indexed must be emitted later from the event loop;
        // wait runs that loop for up to ten seconds.
        QSignalSpy indexed(&model, &CompletionModel::indexed);
        QVERIFY(indexed.wait(10000));
        model.complete(typed);
        QCOMPARE(urls(model), expected);
    }

    void inlineCompletionKeepsTheTypedForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::newRow("host") << "new"
                              << "news.test/";
        QTest::newRow("with www.") << "www.ne"
                                   << "www.news.test/";
        QTest::newRow("with scheme") << "https://www.n"
                                     << "https://www.news.test/";
        QTest::newRow("title only: none") << "daily"
                                          << "daily";
    }
    void inlineCompletionKeepsTheTypedForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        recordFixture(history());
        CompletionModel model(&history());
        QSignalSpy indexed(&model, &CompletionModel::indexed);
        QVERIFY(indexed.wait(10000));
        model.complete(typed);
        QCOMPARE(model.inlineCompletion(typed), completed);
    }

    void newVisitsAndClearingReachTheSuggestions()
    {
        recordFixture(history());
        CompletionModel model(&history());
        QSignalSpy indexed(&model, &CompletionModel::indexed);
        QVERIFY(indexed.wait(10000));
        // The visit recorded after indexing must show on the very next complete, and clearing must
        // empty the suggestions, with no new indexed signal waited for.
        history().recordVisit("http://fresh.test/", "Fresh");
        model.complete("fre");
        QCOMPARE(urls(model), QStringList{"http://fresh.test/"});
        history().clear();
        model.complete("fre");
        QCOMPARE(urls(model), QStringList{});
    }

    // Pages visited while the index is in use come in small turns, in no
    // order of their own; each turn's words must still be found by prefix,
    // and past the point where the index is built afresh nothing is lost.
    void pagesVisitedInTurnsAreAllFound()
    {
        recordFixture(history());
        CompletionModel model(&history());
        QSignalSpy indexed(&model, &CompletionModel::indexed);
        QVERIFY(indexed.wait(10000));
        // Out of alphabetical order on purpose; alpha and alps share a prefix, so 'alp' must find
        // both.
        const QStringList hosts{"zeta", "alpha", "mid", "beta", "omega", "alps"};
        for (const QString &host : hosts) {
            QVERIFY(history().recordVisit("http://" + host + ".test/", host.toUpper() + " Corner"));
            model.complete("x"); // a keystroke takes the new visit in
        }
        model.complete("alp");
        QCOMPARE(urls(model).size(), 2);
        QVERIFY(urls(model).contains("http://alps.test/"));
        model.complete("zeta");
        QCOMPARE(urls(model), QStringList{"http://zeta.test/"});
        model.complete("corner"); // a title word of every one of them
        QCOMPARE(urls(model).size(), hosts.size());
        // News, indexed before the turns, is still found after them.
        model.complete("news");
        QCOMPARE(urls(model), QStringList{"https://www.news.test/"});

        // Enough new pages that the index is built again off the keystroke.
        QList<HistoryStore::Visit> many;
        // Five thousand new pages are enough to make the model rebuild its index rather than take
        // them in turn by turn.
        for (int i = 0; i < 5000; ++i)
            many.append({QStringLiteral("http://many%1.test/").arg(i), "Many pages of words", kNow});
        QVERIFY(history().recordVisits(many));
        model.complete("many4999");
        QCOMPARE(urls(model), QStringList{"http://many4999.test/"});
        // The search just made was already answered while the rebuild goes on.
        QVERIFY(model.isBuilding());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBuilding(), 10000);
        // A visit after the rebuild must reach the new index too, and pages from the earlier
        // turns, such as alps, must survive it.
        QVERIFY(history().recordVisit("http://late.test/", "Late"));
        model.complete("many4999");
        QCOMPARE(urls(model), QStringList{"http://many4999.test/"});
        model.complete("lat");
        QCOMPARE(urls(model), QStringList{"http://late.test/"});
        model.complete("alps");
        QCOMPARE(urls(model), QStringList{"http://alps.test/"});
    }

    void typingInTheBox()
    {
        recordFixture(history());
        UserStore::user().deleteKey(StoreKeys::TypedUrls);
        // One typed address, nested.test, which 'ne' matches along with the three history pages:
        // four rows.
        UserStore::user().writeString(StoreKeys::TypedUrls, "Url1", "http://nested.test/");
        QWidget window;
        auto *box = new TCustomAddressCombo(&window);
        box->setGeometry(0, 0, 300, 22);
        window.show();
        box->Loaded();
        box->SetHistoryStore(&history());
        QSignalSpy indexed(box->completion()->completionModel(), &CompletionModel::indexed);
        QVERIFY(indexed.wait(10000));
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box, "ne");
        // The best match completes the text; the rest is selected, so typing goes on over it.
        QCOMPARE(box->currentText(), QStringLiteral("nested.test/"));
        QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("sted.test/"));
        QVERIFY(box->completion()->isVisible());
        QCOMPARE(box->completion()->completionModel()->rowCount(), 4);
        QTest::keyClick(box, Qt::Key_Down);
        // Down takes the first row, the typed address, and shows it in full with its scheme.
        QCOMPARE(box->currentText(), QStringLiteral("http://nested.test/"));
        // Delete forgets the typed address, in the list and the store.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->count(), 0);
        QVERIFY(TypedUrls::load(UserStore::user()).isEmpty());
        // Three rows remain, the history pages.
        QCOMPARE(box->completion()->completionModel()->rowCount(), 3);
        QTest::keyClick(box, Qt::Key_Down);
        // Two Downs land on the second of the three rows, docs, which Return hands to
        // OnUrlSelected.
        QTest::keyClick(box, Qt::Key_Down);
        QStringList selected;
        box->OnUrlSelected = [&](TCustomAddressCombo *, const QString &url) { selected << url; };
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->completion()->isVisible());
        QCOMPARE(selected, QStringList{"http://docs.test/guide"});
        // Esc closes the list and leaves the text.
        box->lineEdit()->clear();
        QTest::keyClicks(box, "d");
        QVERIFY(box->completion()->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!box->completion()->isVisible());
    }

    void browserOptionsButtons()
    {
        recordFixture(history());
        UserStore::user().writeString(StoreKeys::TypedUrls, "Url1", "http://typed.test/");
        ClearingActions clearing;
        QSignalSpy cache(&clearing, &ClearingActions::cacheCleared);
        QSignalSpy typed(&clearing, &ClearingActions::typedUrlsCleared);
        // Each button runs the action given here, so the spies show which button ran which; the
        // dialog is never shown, so clicks act without exec.
        BrowserOptionsDialog dialog(clearing.clearCache(), clearing.clearHistory(), clearing.clearTypedUrls());
        dialog.btnClearHistory->click();
        QCOMPARE(history().visitCount(), 0);
        dialog.btnClearTypedUrls->click();
        QVERIFY(!UserStore::user().hasKey(StoreKeys::TypedUrls));
        QCOMPARE(typed.count(), 1);
        dialog.btnClearCache->click();
        QCOMPARE(cache.count(), 1);
        QVERIFY(!dialog.isVisible()); // the buttons leave the dialog as it was
    }

    void browserOptionsCloseWithEnterAndEsc_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter: OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void browserOptionsCloseWithEnterAndEsc()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        ClearingActions clearing;
        QSignalSpy typed(&clearing, &ClearingActions::typedUrlsCleared);
        BrowserOptionsDialog dialog(clearing.clearCache(), clearing.clearHistory(), clearing.clearTypedUrls());
        // exec blocks, so the key is sent from a zero-delay timer that runs inside the dialog's
        // own loop once it is visible, to the focused widget or else the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            QTRY_VERIFY(dialog.isVisible());
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key(key));
        });
        QCOMPARE(dialog.exec(), result);
        // Neither key may run a clearing action: Enter closes the dialog without pressing the
        // clear-typed-addresses button.
        QCOMPARE(typed.count(), 0);
    }

    void aboutBox()
    {
        AboutBox about;
        // Labels are found by object name; links must open outside the program through
        // openExternalLinks, and the program icon must be loaded.
        QCOMPARE(about.findChild<QLabel *>("ProductName")->text(), QStringLiteral("Browser Tavex"));
        QCOMPARE(about.findChild<QLabel *>("Version")->text(), QStringLiteral("1.0"));
        QVERIFY(about.mailLabel()->text().contains("href=\"mailto:"));
        QVERIFY(about.webLabel()->text().contains("href=\"https://"));
        QVERIFY(about.mailLabel()->openExternalLinks() && about.webLabel()->openExternalLinks());
        QVERIFY(!about.findChild<QLabel *>("ProgramIcon")->pixmap().isNull());
    }
};

TAVEX_TEST_MAIN(TestCompletion)
#include "tst_completion.moc"
