#include "browsing/MailCommands.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/ScriptFile.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

using namespace Fixture;

class TestMail : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void menuInOrderWithTheDefaultClientFirst()
    {
        auto w = window();
        const QMenu *menu = w->toolBar().mnuMail;
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.at(0), w->mail().defaultClientItem());
        QCOMPARE(menu->defaultAction(), items.at(0));
        QCOMPARE(items.at(1), w->mail().mailProgramItem());
        QCOMPARE(items.at(2)->text(), QString("Google Mail"));
        QCOMPARE(items.at(3)->text(), QString("Hotmail"));
        QVERIFY(items.at(4)->isSeparator());
        QCOMPARE(items.at(5)->text(), QString("Create New Message"));
    }

    void theStoredMailProgramIsStarted()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath("started");
        const QString program = dir.filePath("mailer");
        QVERIFY(writeScript(program, QString("touch '%1'\n").arg(marker)));
        UserStore::user().writeString(StoreKeys::Mail, StoreKeys::MailProgram, program);

        auto w = window();
        emit w->toolBar().mnuMail->aboutToShow();
        QCOMPARE(w->mail().mailProgramItem()->text(), QString("Mail Program (mailer)"));
        ModalWatcher watcher;
        w->mail().mailProgramItem()->trigger();
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(watcher.messages(), QStringList());

        // A program that is not there: the user is told, nothing else happens.
        UserStore::user().writeString(StoreKeys::Mail, StoreKeys::MailProgram, dir.filePath("no-such-mailer"));
        w->mail().mailProgramItem()->trigger();
        QTRY_COMPARE(watcher.messages().size(), 1);
        QVERIFY(watcher.messages().first().contains("no-such-mailer could not be started"));
        UserStore::user().deleteValue(StoreKeys::Mail, StoreKeys::MailProgram);
    }

    void webMailReusesTheActivePage()
    {
        const QString google = m_files.write("google.html", "Google");
        const QString hotmail = m_files.write("hotmail.html", "Hotmail");
        UserStore::user().writeString(StoreKeys::Mail, StoreKeys::GoogleMailPage, google);
        UserStore::user().writeString(StoreKeys::Mail, StoreKeys::HotmailPage, hotmail);
        auto w = window();
        w->mail().googleMailItem()->trigger();
        QTRY_COMPARE(w->pages().ActiveEngine()->LocationURL(), QUrl::fromLocalFile(google).toString());
        w->mail().hotmailItem()->trigger();
        QTRY_COMPARE(w->pages().ActiveEngine()->LocationURL(), QUrl::fromLocalFile(hotmail).toString());
        QCOMPARE(w->pages().PageCount(), 1);
    }
};

TAVEX_TEST_MAIN(TestMail)
#include "tst_mail.moc"
