#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>

// The memory of the whole program counts the processes it started, and
// their own children, and nothing that is not there.
class TestProcessMemory : public QObject
{
    Q_OBJECT

private slots:
    void theTreeCountsEveryProcessUnderIt()
    {
        const qint64 self = QCoreApplication::applicationPid();
        QVERIFY(ProcessMemory::pss(self) > 0);
        QCOMPARE(ProcessMemory::pss(-1), -1);

        // A shell that starts a child of its own and waits for it.
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & wait")});
        QVERIFY(shell.waitForStarted());
        QTRY_COMPARE(ProcessMemory::descendants(self).size(), 2);
        QVERIFY(ProcessMemory::descendants(self).contains(shell.processId()));
        for (qint64 pid : ProcessMemory::descendants(self))
            QVERIFY(ProcessMemory::pss(pid) > 0);
        // The waiting shell's own share barely moves, unlike this busy
        // process's, so its tree shows the sleep it started.
        QVERIFY(ProcessMemory::treePss(shell.processId()) > ProcessMemory::pss(shell.processId()));
        QVERIFY(ProcessMemory::programPss() >= ProcessMemory::pss(self));

        // The sleep first, so that it does not outlive the test.
        for (qint64 pid : ProcessMemory::descendants(self))
            if (pid != shell.processId())
                ::kill(pid_t(pid), SIGKILL);
        shell.kill();
        QVERIFY(shell.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(TestProcessMemory)
#include "tst_processmemory.moc"
