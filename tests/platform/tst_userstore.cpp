#include "platform/UserStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestUserStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesAndKeysIgnoreCase()
    {
        QTemporaryDir dir;
        UserStore store(dir.filePath("store.json"));
        QVERIFY(store.writeString("Browser Tavex/Main", "Start Page", "http://127.0.0.1/"));
        QCOMPARE(store.readString("browser tavex\\MAIN", "start page"), QString("http://127.0.0.1/"));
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
        QVERIFY(store.moveKey("A/B", "D/E"));
        QVERIFY(!store.hasKey("A/B"));
        QCOMPARE(store.readString("D/E/C", "x"), QString("1"));
        QCOMPARE(store.readString("D/E", "y"), QString("2"));
        QVERIFY(!store.moveKey("D", "D/E/F")); // not into itself
        QVERIFY(!store.moveKey("Nowhere", "X"));
        QVERIFY(store.deleteKey("D"));
        QVERIFY(!store.hasKey("D/E/C"));
        QVERIFY(!store.deleteKey("D"));
    }

    void survivesReopening()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        {
            UserStore store(file);
            store.writeString("K", "Name", QString::fromUtf8("wörter \"quoted\""));
        }
        UserStore again(file);
        QCOMPARE(again.readString("k", "name"), QString::fromUtf8("wörter \"quoted\""));
        QVERIFY(again.loadProblem().isEmpty());
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("\x00\xff{{not json", 13);
        QTest::newRow("truncated") << QByteArray("{\"keys\": {\"A\": {\"values\": {");
        QTest::newRow("array") << QByteArray("[1, 2, 3]");
    }

    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath("store.json");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();

        UserStore store(file);
        QVERIFY(!store.loadProblem().isEmpty());
        QVERIFY(store.writeString("K", "V", "fresh"));
        const QStringList aside = QDir(dir.path()).entryList({"store.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(UserStore(file).readString("K", "V"), QString("fresh"));
    }
};

TAVEX_TEST_MAIN(TestUserStore)
#include "tst_userstore.moc"
