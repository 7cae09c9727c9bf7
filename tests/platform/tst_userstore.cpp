/*
 * Checks UserStore, a store of named string values under keys whose parts are split by slashes or
 * backslashes, with case ignored, kept in one JSON file. It also checks what the store does with a
 * file it cannot open or parse, and with a file another process changes. That other process is
 * this same executable: main sends runs started with "--store-script" to runScript, and
 * SecondProgram starts such runs. The two keep in step through the script's "wait" step, which
 * prints "ready" and blocks until the test writes "go". This lets the test change the shared file
 * first and then release the helper's steps.
 */
#include "platform/UserStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

// The second program sharing a store: this test program started again as
// `--store-script file step...`. It opens the store, then runs each step:
// "write|key|name|value", "writeMany|key|count", "delete|key",
// "move|from|to", or "wait" (says "ready" and waits for a line on its
// standard input).
constexpr const char *kScriptFlag = "--store-script";

// The store path comes from argv[2] and the steps from argv[3] on, each split on '|'; the first
// failing step ends the run with exit code 1, which finishedWell counts as failure.
int runScript(int argc, char *argv[])
{
    // A core application, not QApplication, so the helper runs without a GUI.
    QCoreApplication app(argc, argv);
    UserStore store(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const QStringList step = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('|'));
        bool ok = true;
        // writeMany writes v0 .. v(count-1) holding 0 .. count-1; since results combine with &=,
        // one failed write fails the step.
        if (step[0] == "write")
            ok = store.writeString(step[1], step[2], step[3]);
        else if (step[0] == "writeMany")
            for (int n = 0; n < step[2].toInt(); ++n)
                ok &= store.writeString(step[1], QString("v%1").arg(n), QString::number(n));
        else if (step[0] == "delete")
            ok = store.deleteKey(step[1]);
        else if (step[0] == "move")
            ok = store.moveKey(step[1], step[2]);
        else if (step[0] == "wait") {
            fputs("ready\n", stdout);
            // stdout is a pipe here, so without the flush "ready" could stay buffered and the test
            // would wait in vain.
            fflush(stdout);
            char line[16];
            // A line like "go" fits the 16-byte buffer; end of input makes fgets return null and
            // fails the step.
            ok = fgets(line, sizeof line, stdin) != nullptr;
        }
        if (!ok)
            return 1;
    }
    return 0;
}

class SecondProgram
{
public:
    // Starts it and returns once it has opened the store and waits.
    bool start(const QString &file, const QStringList &steps)
    {
        m_process.start(QCoreApplication::applicationFilePath(), QStringList{kScriptFlag, file} + steps);
        // This succeeds only if the helper's first printed line is "ready", so every step list
        // must start with "wait".
        return m_process.waitForReadyRead(20000) && m_process.readLine() == "ready\n";
    }
    // Releases the helper's wait step; the steps after it then run while the test goes on.
    void go() { m_process.write("go\n"); }
    bool finishedWell()
    {
        // Accepts only a normal exit with code 0 within 60 seconds, meaning every step succeeded.
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

class TestUserStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndKeysIgnoreCase()
    {
        QTemporaryDir dir;
        UserStore store(dir.filePath("store.json"));
        QVERIFY(store.writeString("Browser Tavex/Main", "Start Page", "http://127.0.0.1/"));
        // Backslashes split keys as slashes do, and neither key nor value names depend on case.
        QCOMPARE(store.readString("browser tavex\\MAIN", "start page"), QString("http://127.0.0.1/"));
        // hasKey also finds a key that holds only subkeys.
        QVERIFY(store.hasKey("BROWSER TAVEX"));
        QCOMPARE(store.valueNames("Browser Tavex/Main"), QStringList{"Start Page"});
        QCOMPARE(store.subKeyNames("Browser Tavex"), QStringList{"Main"});
        // A rewrite keeps the name's first spelling.
        store.writeString("Browser Tavex/Main", "START PAGE", "about:blank");
        QCOMPARE(store.valueNames("Browser Tavex/Main"), QStringList{"Start Page"});
        QCOMPARE(store.readString("Browser Tavex/Main", "Missing", "fallback"), QString("fallback"));
        QVERIFY(store.deleteValue("Browser Tavex/Main", "start page"));
        QVERIFY(!store.hasValue("Browser Tavex/Main", "Start Page"));
    }

    void deleteAndMoveWholeKeys()
    {
        QTemporaryDir dir;
        UserStore store(dir.filePath("store.json"));
        store.writeString("A/B/C", "x", "1");
        store.writeString("A/B", "y", "2");
        // Moving A/B carries both its own values and its subkey C.
        QVERIFY(store.moveKey("A/B", "D/E"));
        QVERIFY(!store.hasKey("A/B"));
        QCOMPARE(store.readString("D/E/C", "x"), QString("1"));
        QCOMPARE(store.readString("D/E", "y"), QString("2"));
        QVERIFY(!store.moveKey("D", "D/E/F")); // not into itself
        QVERIFY(!store.moveKey("Nowhere", "X"));
        QVERIFY(store.deleteKey("D"));
        QVERIFY(!store.hasKey("D/E/C"));
        // Deleting a key that is already gone reports false.
        QVERIFY(!store.deleteKey("D"));
    }

    void survivesReopening()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        {
            UserStore store(file);
            // The value mixes non-ASCII text with double quotes, which the JSON file must escape
            // and restore.
            store.writeString("K", "Name", QString::fromUtf8("wörter \"quoted\""));
        }
        UserStore again(file);
        QCOMPARE(again.readString("k", "name"), QString::fromUtf8("wörter \"quoted\""));
        QVERIFY(again.loadProblem().isEmpty());
    }

    // Found at start, or written by another program while this one runs:
    // kept aside either way, never merged.
    // A store that cannot be opened (a folder in its place here, or a FIFO;
    // for other users, a file they may not read) is not damaged: it is
    // neither set aside nor written over, and the user is told.
    void unopenableFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        // mkpath makes store.json a non-empty folder.
        QVERIFY(QDir().mkpath(file + "/inside"));
        UserStore store(file);
        QVERIFY2(store.loadProblem().contains(file + " is not a file"), qPrintable(store.loadProblem()));
        QVERIFY(!store.writeString("K", "V", "lost"));
        QVERIFY(QFileInfo(file + "/inside").isDir());
        // No store.json.unreadable-* copy is made, unlike with content that cannot be parsed.
        QVERIFY(QDir(dir.path()).entryList({"store.json.unreadable-*"}).isEmpty());
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("whileOpen");
        for (const bool whileOpen : {false, true}) {
            const char *when = whileOpen ? "while open" : "at start";
            // The explicit length keeps the bytes after the embedded zero byte; none of the three
            // contents is a JSON object.
            QTest::addRow("garbage %s", when) << QByteArray("\x00\xff{{not json", 13) << whileOpen;
            QTest::addRow("truncated %s", when) << QByteArray("{\"keys\": {\"A\": {\"values\": {") << whileOpen;
            QTest::addRow("array %s", when) << QByteArray("[1, 2, 3]") << whileOpen;
        }
    }

    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, whileOpen);
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        std::optional<UserStore> early;
        if (whileOpen) {
            early.emplace(file);
            QVERIFY(early->writeString("Earlier", "E", "kept"));
        }
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();

        UserStore &store = whileOpen ? *early : early.emplace(file);
        // A store opened on the bad file reports a problem at once; one opened earlier learns of
        // it only on its next write.
        QCOMPARE(store.loadProblem().isEmpty(), whileOpen);
        QVERIFY(store.writeString("K", "V", "fresh"));
        QVERIFY(!store.loadProblem().isEmpty());
        // Exactly one copy named store.json.unreadable-* holds the spoiled bytes unchanged.
        const QStringList aside = QDir(dir.path()).entryList({"store.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        const UserStore again(file);
        QCOMPARE(again.readString("K", "V"), QString("fresh"));
        // The earlier value survives only where the store that wrote it stayed open; in the
        // at-start rows it never existed, so the empty default comes back.
        QCOMPARE(again.readString("Earlier", "E"), QString(whileOpen ? "kept" : ""));
    }

    // Two programs that opened the same store each keep what they changed,
    // deletes and moves included; the later writer of a value wins.
    void twoProgramsKeepEachOthersChanges()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        {
            UserStore before(file);
            for (const char *key : {"Shared", "Doomed", "Moving", "Parting", "Reborn"})
                before.writeString(key, "old", "1");
        }
        UserStore mine(file);
        SecondProgram theirs;
        QVERIFY(theirs.start(file, {"wait", "write|Theirs|t|2", "delete|Doomed", "move|Moving|Moved",
                                    "write|Shared|old|theirs", "write|Reborn|r|new"}));
        // Both have the file as it was; this one changes it first.
        QVERIFY(mine.writeString("Mine", "m", "1"));
        QVERIFY(mine.deleteKey("Parting"));
        QVERIFY(mine.deleteKey("Reborn"));
        // The helper now writes Theirs, deletes Doomed, moves Moving to Moved, sets Shared to
        // "theirs" and creates Reborn anew with only r.
        theirs.go();
        QVERIFY(theirs.finishedWell());
        // This write comes after the helper finished, so this store is the later writer of Shared.
        QVERIFY(mine.writeString("Shared", "old", "mine"));

        const UserStore reopened(file);
        // The store that stayed open and a fresh one must agree; the const_cast only gives the
        // initializer list one element type.
        for (const UserStore *store : {const_cast<const UserStore *>(&mine), &reopened}) {
            QCOMPARE(store->readString("Mine", "m"), QString("1"));
            QCOMPARE(store->readString("Theirs", "t"), QString("2"));
            QCOMPARE(store->readString("Shared", "old"), QString("mine"));
            QCOMPARE(store->readString("Moved", "old"), QString("1"));
            QVERIFY(!store->hasKey("Moving"));
            QVERIFY(!store->hasKey("Doomed"));
            QVERIFY(!store->hasKey("Parting"));
            // Reborn was deleted here and then recreated by the helper, so only r remains and old
            // is gone.
            QCOMPARE(store->valueNames("Reborn"), QStringList{"r"});
        }
    }

    // Several values written in one change, or a key rewritten whole, on a
    // file another program changed meanwhile: its other changes are kept.
    void batchedChangesOnASharedFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        UserStore mine(file);
        QVERIFY(mine.writeString("Typed", "Url1", "old"));
        {
            UserStore theirs(file);
            QVERIFY(theirs.writeString("Typed", "Url9", "theirs"));
            QVERIFY(theirs.writeString("Other", "x", "kept"));
        }
        // writeStrings adds Url1 and Url2 in one change while the Url9 written by the other store
        // stays.
        QVERIFY(mine.writeStrings("Typed", {{"Url1", "a"}, {"Url2", "b"}}));
        QCOMPARE(UserStore(file).valueNames("Typed"), (QStringList{"Url1", "Url2", "Url9"}));
        // replaceValues rewrites Typed whole, so Url2 and Url9 go, while the separate key Other is
        // untouched.
        QVERIFY(mine.replaceValues("Typed", {{"Url1", "b"}}));
        const UserStore reopened(file);
        QCOMPARE(reopened.valueNames("Typed"), QStringList{"Url1"});
        QCOMPARE(reopened.readString("Typed", "Url1"), QString("b"));
        QCOMPARE(reopened.readString("Other", "x"), QString("kept"));
    }

    void simultaneousWritersLoseNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        constexpr int kEach = 150;
        UserStore mine(file);
        SecondProgram theirs;
        // After go the helper writes Theirs/v0 .. v149 while this loop writes Mine; a single lost
        // write would leave a count below 150.
        QVERIFY(theirs.start(file, {"wait", QString("writeMany|Theirs|%1").arg(kEach)}));
        theirs.go();
        for (int n = 0; n < kEach; ++n)
            QVERIFY(mine.writeString("Mine", QString("v%1").arg(n), QString::number(n)));
        QVERIFY(theirs.finishedWell());

        const UserStore after(file);
        QCOMPARE(after.valueNames("Mine").size(), kEach);
        QCOMPARE(after.valueNames("Theirs").size(), kEach);
    }

    // A program that holds the lock too long delays the change, never loses it.
    void changeWaitsOutAStuckLock()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        UserStore store(file);
        {
            // Holding store.json.lock here keeps the store from taking its lock.
            QLockFile stuck(file + ".lock");
            QVERIFY(stuck.tryLock());
            // The write reports failure while the lock is held, yet this store reads the value
            // back at once.
            QVERIFY(!store.writeString("K", "first", "1"));
            QCOMPARE(store.readString("K", "first"), QString("1"));
        }
        // With the lock released at the brace, this write succeeds and also brings the held-back
        // first value to the file.
        QVERIFY(store.writeString("K", "second", "2"));
        const UserStore after(file);
        QCOMPARE(after.readString("K", "first"), QString("1"));
        QCOMPARE(after.readString("K", "second"), QString("2"));
    }
};

int main(int argc, char *argv[])
{
    // Helper runs branch off before test setup and before any QApplication exists.
    if (argc >= 3 && QByteArray(argv[1]) == kScriptFlag)
        return runScript(argc, argv);
    prepareTestEnvironment();
    QApplication app(argc, argv);
    TestUserStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_userstore.moc"
