/*
 * Installs the build into a fresh temporary prefix with cmake --install once, in initTestCase, and
 * then inspects what was installed. The helper run starts a program with merged output and returns
 * its exit code and text, or -1 with a reason if it does not finish normally within two minutes.
 * The helper desktopEntry reads key=value lines into a map. The tests compare the exact list of
 * installed files and the icon sizes, run the desktop-entry and metainfo validators when they are
 * found on PATH, check individual desktop-entry keys, and ask AppFolders which folders count as an
 * installed layout. Every test after initTestCase depends on that install having succeeded.
 */
#include "platform/AppFolders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Run
{
    // -1 stands for a run that did not finish normally, so no real exit code is mistaken for it.
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Merged channels put stderr into output as well, so failure messages show the tool's
    // complaints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // 120000 ms is two minutes; a crash counts the same as a timeout and yields exit code -1.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(" did not finish: ") + process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// The desktop entry's keys of its main group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    // An unreadable file yields an empty map, so later checks fail on missing values instead of
    // stopping here.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Only lines with at least one character before '=' are taken, whichever group they sit
        // in; QMap::insert lets a later duplicate key replace an earlier one.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

} // namespace

// `cmake --install` into a fresh prefix: the installed tree, the desktop's
// validators on its desktop entry and metainfo, and the program's view of
// that layout.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // isValid is false if the temporary directory could not be created.
        QVERIFY(m_prefix.isValid());
        const Run install = run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                                                QStringLiteral("--prefix"), m_prefix.path()});
        // On failure, cmake's own output becomes the test message.
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installsTheExpectedFiles()
    {
        QStringList files;
        // Hidden files are included so that any stray dotfile also breaks the comparison.
        QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(m_prefix.path()).relativeFilePath(it.next()));
        // Iteration order is unspecified, so the list is sorted; the expected list below is
        // written in sorted order, with 128x128 before 16x16 as strings.
        files.sort();
        const QStringList expected{
            "bin/browser-tavex",
            "share/applications/browser-tavex.desktop",
            "share/browser-tavex/README",
            "share/icons/hicolor/128x128/apps/browser-tavex.png",
            "share/icons/hicolor/16x16/apps/browser-tavex.png",
            "share/icons/hicolor/32x32/apps/browser-tavex.png",
            "share/icons/hicolor/48x48/apps/browser-tavex.png",
            "share/icons/hicolor/scalable/apps/browser-tavex.svg",
            "share/metainfo/org.browsertavex.BrowserTavex.metainfo.xml",
        };
        QCOMPARE(files, expected);
        QVERIFY(QFileInfo(m_prefix.filePath("bin/browser-tavex")).isExecutable());
        // Each PNG must match the size its folder names, for example 32 by 32 pixels under 32x32.
        for (int size : {16, 32, 48, 128}) {
            const QImage icon(m_prefix.filePath(QString("share/icons/hicolor/%1x%1/apps/browser-tavex.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList{"share/applications/browser-tavex.desktop"};
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList{"validate", "--no-net",
                                                 "share/metainfo/org.browsertavex.BrowserTavex.metainfo.xml"};
    }

    void validatorsAccept()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        // findExecutable searches PATH; an empty result skips the row instead of failing it.
        const QString program = QStandardPaths::findExecutable(validator);
        if (program.isEmpty())
            QSKIP(qPrintable(validator + " is not installed (scripts/install-deps.sh installs it)"));
        // Arguments starting with share/ are made absolute under the prefix, while validate and
        // --no-net are left untouched.
        for (QString &argument : arguments)
            if (argument.startsWith("share/"))
                argument = m_prefix.filePath(argument);
        const Run check = run(program, arguments);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // desktop-file-validate passes an entry it warns about; a warning is a fault here too.
        if (validator == "desktop-file-validate")
            QVERIFY2(check.output.trimmed().isEmpty(), qPrintable(check.output));
    }

    void desktopEntryOpensWebAddresses()
    {
        const auto entry = desktopEntry(m_prefix.filePath("share/applications/browser-tavex.desktop"));
        QCOMPARE(entry.value("Name"), QString("Browser Tavex"));
        QCOMPARE(entry.value("GenericName"), QString("Web Browser"));
        // %U lets the launcher pass a list of URLs to the program.
        QCOMPARE(entry.value("Exec"), QString("browser-tavex %U"));
        QVERIFY(entry.value("Categories").split(';').contains("WebBrowser"));
        // SkipEmptyParts keeps a trailing ';' from producing an empty entry.
        const QStringList types = entry.value("MimeType").split(';', Qt::SkipEmptyParts);
        for (const char *type :
             {"text/html", "application/xhtml+xml", "x-scheme-handler/http", "x-scheme-handler/https"})
            QVERIFY2(types.contains(type), type);
        // The icon it names is the one installed, and the window class is the program's own name.
        QVERIFY(
            QFileInfo::exists(m_prefix.filePath("share/icons/hicolor/scalable/apps/" + entry.value("Icon") + ".svg")));
        QCOMPARE(entry.value("StartupWMClass"), QString("browser-tavex"));
    }

    void installedProgramKeepsUserFilesOutOfThePrefix()
    {
        // The prefix's bin folder is recognised as an installed layout.
        QVERIFY(AppFolders::isInstalled(m_prefix.filePath("bin")));
        // The build tree (where the tests run from) is no installed layout.
        QVERIFY(!AppFolders::isInstalled(QCoreApplication::applicationDirPath()));
        QVERIFY(!AppFolders::isInstalled(QFileInfo(QStringLiteral(BUILD_DIR)).absoluteFilePath()));
    }

private:
    // Created with the test object and removed along with it, since QTemporaryDir removes its
    // directory by default.
    QTemporaryDir m_prefix;
};

TAVEX_TEST_MAIN(TestInstall)
#include "tst_install.moc"
