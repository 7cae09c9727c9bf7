/*
 * Checks where AppFolders puts the program's files: BROWSER_TAVEX_HOME overrides the program home,
 * without it the home falls back to the executable's folder, and the config, data and cache
 * folders sit in a browser-tavex subfolder of the XDG folders. Tests that change the variable
 * restore it, so later tests see the value the test environment set.
 */
#include "platform/AppFolders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

class TestAppFolders : public QObject
{
    Q_OBJECT

private slots:
    void homeFollowsTheEnvironment()
    {
        const QString home = qEnvironmentVariable("BROWSER_TAVEX_HOME");
        // The home is compared in cleaned form, so a trailing slash or a ./ segment in the
        // variable makes no difference.
        QCOMPARE(AppFolders::programHome(), QDir::cleanPath(home));
        QCOMPARE(AppFolders::besideProgram("browser.ini"), QDir::cleanPath(home) + "/browser.ini");

        // This points at a nested folder that does not exist yet.
        qputenv("BROWSER_TAVEX_HOME", QByteArray(home.toLocal8Bit() + "/portable/profile"));
        QVERIFY(QFileInfo(AppFolders::programHome()).isDir()); // made on first use
        // The original value is restored so that the later tests see it.
        qputenv("BROWSER_TAVEX_HOME", home.toLocal8Bit());
    }

    void withoutOverrideTheProgramFolderWhenWritable()
    {
        const QByteArray saved = qgetenv("BROWSER_TAVEX_HOME");
        qunsetenv("BROWSER_TAVEX_HOME");
        // With the variable unset, the home is the folder the test executable runs from.
        QCOMPARE(AppFolders::programHome(), QCoreApplication::applicationDirPath());
        qputenv("BROWSER_TAVEX_HOME", saved);
    }

    void xdgFoldersAreUsed()
    {
        // These expectations read the XDG variables as the test environment set them.
        QCOMPARE(AppFolders::configFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/browser-tavex");
        QCOMPARE(AppFolders::dataFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/browser-tavex");
        QCOMPARE(AppFolders::cacheFolder(), qEnvironmentVariable("XDG_CACHE_HOME") + "/browser-tavex");
    }
};

TAVEX_TEST_MAIN(TestAppFolders)
#include "tst_appfolders.moc"
