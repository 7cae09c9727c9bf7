#include "app/TabStrip.h"
#include "browsing/Navigation.h"
#include "support/BrowserWindowFixture.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace Fixture;

// One request from the address box is one navigation and one recent entry,
// however it is made, also when the text matches an entry of the box's list.
class TestNavigation : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void oneRequestIsOneNavigation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("navigations");
        QTest::newRow("Enter") << "enter" << 1;
        QTest::newRow("keypad Enter") << "keypad enter" << 1;
        QTest::newRow("Enter in the edit field") << "enter in the edit field" << 1;
        QTest::newRow("Go") << "go" << 1;
        QTest::newRow("list entry clicked") << "click entry" << 1;
        QTest::newRow("focus leaves the box") << "leave" << 0;
    }

    void oneRequestIsOneNavigation()
    {
        QFETCH(QString, how);
        QFETCH(int, navigations);
        const QString page = m_files.write("listed.html", "Listed");
        auto w = window();
        QComboBox *box = w->addressBox();
        box->addItem(m_files.write("other.html", "Other"));
        box->addItem(page);
        box->setCurrentIndex(0);
        QSignalSpy sent(&w->navigation(), &Navigation::addressSent);

        // Focused as a new page focuses it; keys go where the focus is.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->setEditText(page);
        if (how == "enter") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (how == "keypad enter") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == "enter in the edit field") {
            box->lineEdit()->setFocus();
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        } else if (how == "go") {
            w->findChild<QPushButton *>()->click();
        } else if (how == "click entry") {
            box->showPopup();
            QAbstractItemView *list = box->view();
            QTRY_VERIFY(list->isVisible());
            const QRect item = list->visualRect(box->model()->index(1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        } else if (how == "leave") {
            w->tabStrip()->setFocus();
            QTRY_VERIFY(!box->lineEdit()->hasFocus());
        }
        QCOMPARE(sent.count(), navigations);
        if (navigations) {
            QCOMPARE(sent.constFirst().constFirst().toString(), page);
            QVERIFY(loaded(w->pages().ActiveEngine()));
            QCOMPARE(w->recent().entry(0), page);
        }
        QCOMPARE(w->recent().isShown(1), false);
    }
};

TAVEX_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
