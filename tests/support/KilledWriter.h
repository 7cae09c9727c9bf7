#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QTest>

#include <cstdio>

// Crash tests: the test program starts itself as a writer that writes to a
// file until it is killed, then checks what the file holds.
namespace KilledWriter {

constexpr const char *kFlag = "--write-until-killed";

// In the writer process (started with kFlag and a file), runs write(file, i)
// for i = 0, 1, ... forever, saying on standard output once it is under way.
// Returns at once in the test process itself.
template <typename Write> void runIfAsked(int argc, char *argv[], Write write)
{
    if (argc != 3 || QByteArray(argv[1]) != kFlag)
        return;
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[2]);
    for (int i = 0;; ++i) {
        write(file, i);
        if (i == 10) {
            fputs("writing\n", stdout);
            fflush(stdout);
        }
    }
}

// Starts the writer on file, lets it write for a while, and kills it.
inline bool killWhileWriting(const QString &file)
{
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFlag), file});
    if (!writer.waitForReadyRead(20000))
        return false;
    QTest::qWait(200);
    writer.kill();
    return writer.waitForFinished();
}

} // namespace KilledWriter
