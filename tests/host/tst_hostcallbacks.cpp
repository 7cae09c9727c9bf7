/*
 * Checks how TBrowserHost's callback rules decide what the user sees: pure functions for the
 * context menu, Ctrl shortcuts and dialog captions are checked row by row, and live hosts are
 * checked for how dialogs, script errors and refresh commands reach the host's handlers. Each
 * data-driven slot fetches, by name and type, the columns its _data slot declares. The live tests
 * drive the event loop with timers, signal spies and QTRY macros, because the engine reports
 * events asynchronously. m_files writes the local pages that the script tests load.
 */
#include "host/BrowserHost.h"
#include "host/HostCallbacks.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

using namespace HostCallbacks;

class TestHostCallbacks : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    // Each row gives the two TRightClickMenu flags, whether Back is left out of the shortcut
    // items, the kind of click, and the expected MenuAnswer.
    void contextMenuDecision_data()
    {
        QTest::addColumn<bool>("disableAllMenus");
        QTest::addColumn<bool>("imageMenu");
        QTest::addColumn<bool>("leaveOutBack");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        // The enum values are cast to int to fit the int column, and the result is cast the same
        // way before comparing.
        const int none = int(MenuAnswer::None), engine = int(MenuAnswer::Engine), host = int(MenuAnswer::Host);
        QTest::newRow("defaults: the engine's menu") << true << true << false << int(Default) << engine;
        // With DisableAllMenus false, no menu is expected for any kind tried, text or image.
        QTest::newRow("DisableAllMenus off: none for text") << false << true << false << int(SelectedText) << none;
        QTest::newRow("DisableAllMenus off: none for images") << false << true << false << int(Image) << none;
        QTest::newRow("ImageMenu off: none for images") << true << false << false << int(Image) << none;
        // ImageMenu false affects image clicks only: an Anchor click still gets the engine's menu.
        QTest::newRow("ImageMenu off: links still get one") << true << false << false << int(Anchor) << engine;
        // Leaving any item out makes the host build the menu itself, so that it can drop that
        // item.
        QTest::newRow("an item left out: the host's menu") << true << true << true << int(Control) << host;
    }

    void contextMenuDecision()
    {
        QFETCH(bool, disableAllMenus);
        QFETCH(bool, imageMenu);
        QFETCH(bool, leaveOutBack);
        QFETCH(int, kind);
        QFETCH(int, answer);
        TRightClickMenu menus;
        menus.DisableAllMenus = disableAllMenus;
        menus.ImageMenu = imageMenu;
        TRightClickShortCuts items;
        items.DisableBack = leaveOutBack;
        QCOMPARE(int(HostCallbacks::contextMenuDecision(kind, menus, items)), answer);
    }

    // removeLeftOutItems is given the page's own QAction objects, so the result is compared by
    // pointer identity.
    void hostMenuLeavesItemsOut()
    {
        TBrowserHost host;
        QMenu menu;
        for (auto action : {QWebEnginePage::Back, QWebEnginePage::Reload, QWebEnginePage::ViewSource})
            menu.addAction(host.page()->action(action));
        TRightClickShortCuts items;
        items.DisableBack = true;
        items.DisableViewSource = true;
        // Back and ViewSource are flagged, so only Reload should be left.
        removeLeftOutItems(&menu, host.page(), items);
        QCOMPARE(menu.actions(), QList<QAction *>{host.page()->action(QWebEnginePage::Reload)});
    }

    // Each row gives the three TShortCuts flags, the key, whether Ctrl is held, and whether the
    // key is expected to be kept from the engine.
    void ctrlShortcutFilter_data()
    {
        QTest::addColumn<bool>("n");
        QTest::addColumn<bool>("p");
        QTest::addColumn<bool>("a");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("N and P set: Ctrl+N kept from the engine")
            << true << true << false << int(Qt::Key_N) << true << true;
        // Even with DisableCTRL_P set, Ctrl+P is expected to reach the engine.
        QTest::newRow("N and P set: Ctrl+P reaches it") << true << true << false << int(Qt::Key_P) << true << false;
        QTest::newRow("A alone: Ctrl+A kept") << false << false << true << int(Qt::Key_A) << true << true;
        // The Ctrl state counts: plain A passes even with DisableCTRL_A set.
        QTest::newRow("A alone: plain A reaches it") << false << false << true << int(Qt::Key_A) << false << false;
        QTest::newRow("nothing set") << false << false << false << int(Qt::Key_N) << true << false;
    }

    void ctrlShortcutFilter()
    {
        QFETCH(bool, n);
        QFETCH(bool, p);
        QFETCH(bool, a);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(bool, swallowed);
        TShortCuts shortcuts;
        shortcuts.DisableCTRL_N = n;
        shortcuts.DisableCTRL_P = p;
        shortcuts.DisableCTRL_A = a;
        QCOMPARE(swallowsCtrlShortcut(shortcuts, key, ctrl), swallowed);
    }

    // Each row gives the dialog's title, NewCaption, the expected caption after retitling, and
    // whether closesDialog answers true for that caption.
    void retitling_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("closed");
        // A title of this form is replaced by the bare name rather than prefixed.
        QTest::newRow("the engine's own title") << "Microsoft Internet Explorer"
                                                << ""
                                                << "Web Browser" << false;
        // Other titles get the "Web Browser:" prefix followed by two spaces. A script error title
        // is also expected to close under default TDisableErrors.
        QTest::newRow("script error") << "Script Error"
                                      << ""
                                      << "Web Browser:  Script Error" << true;
        // A non-empty NewCaption replaces the title outright.
        QTest::newRow("own caption") << "Microsoft Internet Explorer"
                                     << "Tavex"
                                     << "Tavex" << false;
        QTest::newRow("a file dialog") << "Save As"
                                       << ""
                                       << "Web Browser:  Save As" << false;
        // A title that already starts with "Web Browser:" is left as it is, so prefixes do not
        // stack.
        QTest::newRow("already named") << "Web Browser: note"
                                       << ""
                                       << "Web Browser: note" << false;
    }

    void retitling()
    {
        QFETCH(QString, title);
        QFETCH(QString, newCaption);
        QFETCH(QString, result);
        QFETCH(bool, closed);
        TMessagesBoxes boxes;
        boxes.NewCaption = newCaption;
        QCOMPARE(retitled(title, boxes), result);
        // closesDialog is given the retitled caption, not the original title, so it has to
        // recognise the prefixed form.
        QCOMPARE(closesDialog(result, boxes, TDisableErrors()), closed);
    }

    void dialogsOverTheWindowAreRetitledOrClosed()
    {
        QMainWindow window;
        // The window becomes the host's parent, so the host is destroyed with it.
        auto *host = new TBrowserHost(&window);
        window.setCentralWidget(host);
        host->ConfigureAsFirstPage();
        host->Loaded();
        window.show();
        QStringList seen;
        // The handler records titles after the host has retitled them, which is why the expected
        // entry carries the prefix.
        host->OnShowDialog = [&seen](TBrowserHost *, QDialog *dialog) { seen << dialog->windowTitle(); };

        QMessageBox plain(QMessageBox::Information, "Note", "text", QMessageBox::Ok, &window);
        // Without this timer, exec would block until the box was answered by hand.
        QTimer::singleShot(200, &plain, &QDialog::accept);
        plain.exec();
        QCOMPARE(seen, QStringList{"Web Browser:  Note"});

        QMessageBox error(QMessageBox::Critical, "Page Error", "text", QMessageBox::Ok, &window);
        QTimer::singleShot(5000, &error, &QDialog::accept); // would be the test's own answer
        QElapsedTimer timer;
        timer.start();
        // Rejected arriving well before the 5 s timer shows that the host closed the critical box
        // itself.
        QCOMPARE(error.exec(), int(QDialog::Rejected));
        QVERIFY(timer.elapsed() < 4000); // the host closed it as it opened

        // With DisableAll set, even a plain information box is rejected. No timer is set here, so
        // exec returns only because the host closes the box.
        host->MessagesBoxes.DisableAll = true;
        QMessageBox any(QMessageBox::Information, "Anything", "text", QMessageBox::Ok, &window);
        QCOMPARE(any.exec(), int(QDialog::Rejected));
    }

    void scriptErrorsReachTheHandler_data()
    {
        QTest::addColumn<bool>("continueScript");
        QTest::newRow("scripts go on") << true;
        QTest::newRow("scripts stop") << false;
    }

    // The error reaches the host while the page goes on, so what the page ran
    // meanwhile has run; what is guaranteed is what happens once the host has
    // answered: with ContinueScript false the document runs no more script
    // (its timer stops ticking), and the next document runs scripts again.
    void scriptErrorsReachTheHandler()
    {
        QFETCH(bool, continueScript);
        const QString page = m_files.write("error.html", "Errors",
                                           "<script>let n = 0; setInterval(() => document.title = 'tick ' + ++n, "
                                           "20)</script><script>\nnotDefined();\n</script>");
        TBrowserHost host;
        host.show(); // a hidden page's timers are slowed down
        QStringList report;
        // The handler keeps the line, message and url. It sets showDialog false, so no modal box
        // should appear, as the activeModalWidget check confirms.
        host.OnScriptError = [&report, continueScript](TBrowserHost *, const QString &line, const QString &,
                                                       const QString &, const QString &message, const QString &url,
                                                       bool &continues, bool &showDialog) {
            report = {line, message, url};
            continues = continueScript;
            showDialog = false;
        };
        QVERIFY(EngineWaits::loadAndWait(host, page));
        QTRY_VERIFY(!report.isEmpty());
        QCOMPARE(report.at(0), QString("2"));
        QVERIFY(report.at(1).contains("notDefined"));
        QCOMPARE(report.at(2), QUrl::fromLocalFile(page).toString());
        QVERIFY(!QApplication::activeModalWidget());

        // Samples the title, waits 400 ms (about 20 ticks of the 20 ms timer), and reports whether
        // the title is unchanged; this holds only once the timer has stopped.
        const auto titleHolds = [&host] {
            const QString title = host.LocationName();
            QTest::qWait(400);
            return host.LocationName() == title;
        };
        // When scripts go on, the timer is still ticking, so the title must change.
        if (continueScript) {
            QVERIFY(!titleHolds());
            return;
        }
        // The stop takes effect some time after the host answers, so this retries for up to 10 s,
        // then checks once more that the timer stays stopped.
        QVERIFY(QTest::qWaitFor(titleHolds, 10000));
        QVERIFY(titleHolds());

        // The next document's own script has to run, so stopping scripts applies to the failing
        // document only.
        const QString next = m_files.write("next.html", "Not Run", "<script>document.title = 'Ran'</script>");
        QVERIFY(EngineWaits::loadAndWait(host, next));
        QTRY_COMPARE(host.LocationName(), QString("Ran"));
    }

    // The error box shows the page's words as written: markup in them is
    // the page's, and is not drawn.
    void scriptErrorBoxShowsPlainText()
    {
        const QString page = m_files.write("markup.html", "Markup",
                                           "<script>throw new Error(\"<b>bold</b>\")</script>");
        TBrowserHost host;
        // The handler leaves both flags as the host passed them, and the test expects a box to be
        // shown in that case.
        host.OnScriptError = [](TBrowserHost *, const QString &, const QString &, const QString &, const QString &,
                                const QString &, bool &, bool &) {};
        QVERIFY(EngineWaits::loadAndWait(host, page));
        // The box is a child of the host and appears asynchronously, hence the QTRY before
        // findChild.
        QTRY_VERIFY(host.findChild<QMessageBox *>());
        auto *box = host.findChild<QMessageBox *>();
        QVERIFY2(box->text().contains("<b>bold</b>"), qPrintable(box->text()));
        // Plain text format is what keeps the tags from being drawn as bold.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->close();
    }

    void refreshCanBeCancelled()
    {
        TBrowserHost host;
        QVERIFY(EngineWaits::loadAndWait(host, m_files.write("refresh.html", "Refresh")));
        int refreshes = 0;
        // The handler expects exactly this command value and cancels every refresh it receives.
        host.OnRefresh = [&refreshes](TBrowserHost *, int command, bool &cancel) {
            QCOMPARE(command, 2300);
            ++refreshes;
            cancel = true;
        };
        QSignalSpy before(&host, &TWebBrowser::BeforeNavigate2);
        host.ExecWB(22, 0);
        QTRY_COMPARE(refreshes, 1);
        // The pause gives an uncancelled refresh time to start navigating; none must begin, so
        // BeforeNavigate2 never fires.
        QTest::qWait(200);
        QCOMPARE(before.size(), 0);
    }
};

TAVEX_TEST_MAIN(TestHostCallbacks)
#include "tst_hostcallbacks.moc"
