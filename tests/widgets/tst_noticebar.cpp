/*
 * Tests NoticeBar and the NoticeArea that stacks bars. The tests cover how a bar closes when
 * answered by a button, by Escape or by its close control. They also cover how the area shows and
 * hides with its bars, hands keyboard focus back, and bounds its height. Bars are created
 * unparented and given to the area with add. A closed bar is deleted later, not at once, so
 * QPointer and QTRY checks watch for its removal. The finished signal marks a button answer and
 * dismissed marks Escape or close.
 */
#include "support/TestEnvironment.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestNoticeBar : public QObject
{
    Q_OBJECT

private slots:
    void choosingAButtonClosesTheBarAfterTheOwnerHeardIt();
    void escapeAndCloseDismiss_data();
    void escapeAndCloseDismiss();
    void areaShowsOnlyWhileItHoldsABar();
    void theKeyboardGoesBackToThePage();
    void manyBarsLeaveTheRestOfTheWindowInIt();
};

void TestNoticeBar::choosingAButtonClosesTheBarAfterTheOwnerHeardIt()
{
    NoticeArea area;
    area.show();
    // The QPointer goes null once the bar is deleted, letting the test see it go.
    QPointer<NoticeBar> bar = new NoticeBar(QStringLiteral("Allow?"));
    QPushButton *allow = bar->addButton(QStringLiteral("Allow"));
    QCheckBox *remember = bar->addCheckBox(QStringLiteral("Remember"));
    area.add(bar);
    QSignalSpy dismissed(bar.data(), &NoticeBar::dismissed);
    QSignalSpy finished(bar.data(), &NoticeBar::finished);
    bool rememberedWhenClicked = false;
    // Reads the checkbox inside the Allow click, showing the bar and its controls are still intact
    // while the owner handles the answer.
    connect(allow, &QPushButton::clicked, this, [&] { rememberedWhenClicked = remember->isChecked(); });

    remember->click();
    allow->click();
    QVERIFY(rememberedWhenClicked);
    // Deletion happens after the click returns, so the check retries; a button answer counts once
    // as finished and never as dismissed.
    QTRY_VERIFY(bar.isNull());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dismissed.count(), 0);
}

void TestNoticeBar::escapeAndCloseDismiss_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Esc") << true;
    QTest::newRow("close button") << false;
}

void TestNoticeBar::escapeAndCloseDismiss()
{
    QFETCH(bool, byKey);
    NoticeArea area;
    area.show();
    QPointer<NoticeBar> bar = new NoticeBar(QStringLiteral("Pages restored"));
    bar->addButton(QStringLiteral("Undo"));
    area.add(bar);
    QSignalSpy dismissed(bar.data(), &NoticeBar::dismissed);
    // Escape is sent to the bar itself; the close control is found by its object name.
    if (byKey)
        QTest::keyClick(bar, Qt::Key_Escape);
    else
        QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("NoticeClose")), Qt::LeftButton);
    // dismissed fires at once, and the deletion follows later.
    QCOMPARE(dismissed.count(), 1);
    QTRY_VERIFY(bar.isNull());
}

void TestNoticeBar::areaShowsOnlyWhileItHoldsABar()
{
    QWidget window;
    NoticeArea *area = new NoticeArea(&window);
    window.show();
    // An empty area stays hidden even inside a shown window.
    QVERIFY(!area->isVisible());
    auto *first = new NoticeBar(QStringLiteral("one"));
    auto *second = new NoticeBar(QStringLiteral("two"));
    area->add(first);
    area->add(second);
    QVERIFY(area->isVisible());
    QCOMPARE(area->bars().size(), 2);
    // dismiss removes the bar from bars() asynchronously; the area stays visible while a bar
    // remains.
    first->dismiss();
    QTRY_COMPARE(area->bars().size(), 1);
    QVERIFY(area->isVisible());
    delete second; // a bar may also go with whatever it was about
    // Deleting the last remaining bar directly also empties the area, which then hides.
    QTRY_VERIFY(!area->isVisible());
}

// A bar answered from the keyboard hands it back to the page, not to
// whatever control comes next in the window.
void TestNoticeBar::theKeyboardGoesBackToThePage()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *area = new NoticeArea(&window);
    auto *page = new QLineEdit(&window);
    auto *next = new QLineEdit(&window);
    layout->addWidget(area);
    // next is laid out between the area and page; the callback set below is what sends focus to
    // page instead.
    layout->addWidget(next);
    layout->addWidget(page);
    area->setFocusReturn([page] { page->setFocus(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *bar = new NoticeBar(QStringLiteral("Allow?"));
    QPushButton *allow = bar->addButton(QStringLiteral("Allow"));
    area->add(bar);
    allow->setFocus();
    QTRY_VERIFY(allow->hasFocus());
    // Space activates the focused button, answering the bar from the keyboard.
    QTest::keyClick(allow, Qt::Key_Space);
    QTRY_VERIFY(page->hasFocus());
}

// However many bars there are, the area takes a bounded share of its
// parent and scrolls: what lies below it stays inside the window.
void TestNoticeBar::manyBarsLeaveTheRestOfTheWindowInIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *area = new NoticeArea(&window);
    auto *page = new QLineEdit(&window);
    auto *strip = new QLineEdit(&window);
    layout->addWidget(area);
    layout->addWidget(page, 1);
    layout->addWidget(strip);
    window.resize(600, 400);
    window.show();
    // Sixty bars hold far more content than the area is allowed to show.
    for (int i = 0; i < 60; ++i)
        area->add(new NoticeBar(QStringLiteral("Note %1").arg(i)));
    QTRY_VERIFY(area->isVisible());
    // A short wait lets the layout settle after the area appears.
    QTest::qWait(50);
    // The cap is computed in integer arithmetic, so in the 400-pixel window each percent of
    // kMostShareOfParent allows 4 pixels.
    QVERIFY2(area->height() <= window.height() * NoticeArea::kMostShareOfParent / 100,
             qPrintable(QString::number(area->height())));
    // The area must still show at least one whole bar.
    QVERIFY(area->height() >= area->bars().constFirst()->sizeHint().height());
    // The strip below the page must stay inside the window, and the window must not have grown to
    // fit the bars.
    QVERIFY(window.rect().contains(strip->geometry()));
    QVERIFY(page->height() > 0);
    QCOMPARE(window.size(), QSize(600, 400));
}

TAVEX_TEST_MAIN(TestNoticeBar)
#include "tst_noticebar.moc"
