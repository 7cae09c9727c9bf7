#include "app/TabStrip.h"
#include "browsing/KeyboardRouter.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Fixture;

class TestKeyboard : public QObject
{
    Q_OBJECT

    PageFolder m_files;

    // Focuses the active page's rendering widget, where typed keys go.
    static QWidget *focusPage(MainWindow &w)
    {
        TBrowserHost *engine = w.pages().ActiveEngine();
        QWidget *target = engine->focusProxy() ? engine->focusProxy() : engine;
        w.activateWindow();
        target->setFocus();
        [&] { QTRY_VERIFY(QApplication::focusWidget() == target); }();
        return target;
    }

    static QWidget *focusOn(MainWindow &w, const QString &where)
    {
        if (where == "page")
            return focusPage(w);
        QWidget *target = where == "address box" ? static_cast<QWidget *>(w.addressBox()->lineEdit())
                                                 : static_cast<QWidget *>(w.tabStrip());
        w.activateWindow();
        target->setFocus();
        return target;
    }

private slots:
    void ctrlTabOncePerPress_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("page") << "page";
        QTest::newRow("address box") << "address box";
        QTest::newRow("tab strip") << "tab strip";
    }

    void ctrlTabOncePerPress()
    {
        QFETCH(QString, where);
        auto w = window();
        w->files().OpenAddress(m_files.write("k.html", "Keys", "<input id='i'>"));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        titledPages(*w, 4);
        QWidget *target = focusOn(*w, where);
        QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->pages().ActiveTabIndex(), 1);
        target = focusOn(*w, where == "page" ? "address box" : where);
        QTest::keyClick(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->pages().ActiveTabIndex(), 0);
    }

    void newPageKeysWorkInThePage()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("n.html", "N"));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        QTest::keyClick(focusPage(*w), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->pages().PageCount(), 2);
        QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w->pages().PageCount(), 3);
    }

    void pageKeysDoNotReachTheMenus()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("f.html", "F"));
        QVERIFY(loaded(w->pages().ActiveEngine()));
        QSignalSpy fullScreen(w->menu().mniFullScreen, &QAction::triggered);
        QTest::keyClick(focusPage(*w), Qt::Key_F11);
        QCOMPARE(fullScreen.size(), 0);
        QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_F11);
        QCOMPARE(fullScreen.size(), 1);
    }

    void pageKeysReachThePage()
    {
        auto w = window();
        w->files().OpenAddress(m_files.write("typing.html", "Typing",
                                             "<input id='i' autofocus onkeydown=\"document.title='key '+event.key\">"));
        TBrowserHost *engine = w->pages().ActiveEngine();
        QVERIFY(loaded(engine));
        QWidget *page = focusPage(*w);
        engine->page()->runJavaScript("document.getElementById('i').focus()");
        QTest::keyClicks(page, "abc");
        QTRY_COMPARE(w->pages().PageAt(0)->Title, QString("key c"));
        QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier); // select all, then type over it
        QTest::keyClicks(page, "z");
        QTRY_COMPARE(EngineWaits::evaluate(*engine, "document.getElementById('i').value").toString(), QString("z"));
        QVERIFY(w->trace().lines().filter("TranslateAccelerator(Msg): 256 65").size() >= 1);
        QVERIFY(w->trace().lines().filter("TranslateAccelerator(Msg): 256 90").isEmpty()); // Z is exempt
    }

    void ctrlHDoesNothing()
    {
        auto w = window();
        const int pages = w->pages().PageCount();
        QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(w->pages().PageCount(), pages);
        QVERIFY(w->trace().lines().filter(QRegularExpression("^256 72 ")).isEmpty());
        // Other Ctrl keys are noted.
        QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w->trace().lines().filter(QRegularExpression("^256 75 ")).size(), 1);
    }

    void exemptKeys_data()
    {
        QTest::addColumn<int>("vk");
        QTest::addColumn<bool>("exempt");
        QTest::newRow("Backspace") << 8 << true;
        QTest::newRow("Left") << 37 << true;
        QTest::newRow("Down") << 40 << true;
        QTest::newRow("0") << 48 << true;
        QTest::newRow("9") << 57 << true;
        QTest::newRow("D") << 68 << true;
        QTest::newRow("F") << 70 << true;
        QTest::newRow("U") << 85 << true;
        QTest::newRow("W") << 87 << true;
        QTest::newRow("Y") << 89 << true;
        QTest::newRow("Z") << 90 << true;
        QTest::newRow("A") << 65 << false;
        QTest::newRow("C") << 67 << false;
        QTest::newRow("V") << 86 << false;
        QTest::newRow("X") << 88 << false;
        QTest::newRow("Tab") << 9 << false;
        QTest::newRow("Enter") << 13 << false;
        QTest::newRow("Escape") << 27 << false;
        QTest::newRow("Delete") << 46 << false;
        QTest::newRow("F5") << 116 << false;
    }

    void exemptKeys()
    {
        QFETCH(int, vk);
        QFETCH(bool, exempt);
        QCOMPARE(KeyboardRouter::isAcceleratorExempt(vk), exempt);
    }
};

TAVEX_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
