#include "platform/DefaultBrowser.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString configFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDefaultBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("XDG_CURRENT_DESKTOP");
        for (const char *name : {"mimeapps.list", "gnome-mimeapps.list"}) {
            QFile::remove(configFile(name));
            QDir(configFile(name)).removeRecursively();
        }
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                      QStringLiteral("/browser-tavex.desktop"));
    }

    void becomesTheDefaultKeepingEveryOtherLine()
    {
        write(configFile("mimeapps.list"), "[Added Associations]\n"
                                           "text/html=other.desktop;\n"
                                           "\n"
                                           "[Default Applications]\n"
                                           "image/png=viewer.desktop;\n"
                                           "text/html=firefox.desktop;chromium.desktop;\n");
        QCOMPARE(DefaultBrowser::defaultFor("text/html"), QString("firefox.desktop"));
        QVERIFY(!DefaultBrowser::isDefault());

        QCOMPARE(DefaultBrowser::makeDefault("/opt/my \"tavex\"/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        QCOMPARE(read(configFile("mimeapps.list")), QByteArray("[Added Associations]\n"
                                                               "text/html=other.desktop;\n"
                                                               "\n"
                                                               "[Default Applications]\n"
                                                               "image/png=viewer.desktop;\n"
                                                               "text/html=browser-tavex.desktop;firefox.desktop;"
                                                               "chromium.desktop;\n"
                                                               "x-scheme-handler/http=browser-tavex.desktop;\n"
                                                               "x-scheme-handler/https=browser-tavex.desktop;\n"
                                                               "application/xhtml+xml=browser-tavex.desktop;\n"));
        // With no entry of ours installed, one for this program is written.
        const QByteArray entry =
            read(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, "browser-tavex.desktop"));
        QVERIFY2(entry.contains("Exec=\"/opt/my \\\"tavex\\\"/browser-tavex\" %U\n"), entry.constData());
        QVERIFY(
            entry.contains("MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;application/xhtml+xml;"));

        // Twice changes nothing more.
        const QByteArray once = read(configFile("mimeapps.list"));
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QCOMPARE(read(configFile("mimeapps.list")), once);
    }

    void theDesktopsOwnFileIsFollowed()
    {
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        write(configFile("gnome-mimeapps.list"), "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
        write(configFile("mimeapps.list"), "[Default Applications]\nx-scheme-handler/http=browser-tavex.desktop;\n");
        QCOMPARE(DefaultBrowser::defaultFor("x-scheme-handler/http"), QString("firefox.desktop"));
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        QVERIFY(read(configFile("gnome-mimeapps.list"))
                    .contains("x-scheme-handler/http=browser-tavex.desktop;firefox.desktop;\n"));
    }

    void linesInAnyEncodingAreKeptByteForByte()
    {
        // A comment written in Latin-1 by some older tool is not UTF-8.
        const QByteArray comment = "# R\xe9glages de l'\xe9"
                                   "diteur\n";
        write(configFile("mimeapps.list"), comment + "[Default Applications]\ntext/html=firefox.desktop;\n");
        QCOMPARE(DefaultBrowser::makeDefault("/usr/bin/browser-tavex"), QString());
        QVERIFY(DefaultBrowser::isDefault());
        const QByteArray after = read(configFile("mimeapps.list"));
        QVERIFY2(after.startsWith(comment), after.constData());
    }

    void anUnreadableFileIsLeftAlone()
    {
        QVERIFY(QDir().mkpath(configFile("mimeapps.list"))); // there, but no file to read
        const QString problem = DefaultBrowser::makeDefault("/usr/bin/browser-tavex");
        QVERIFY2(problem.contains("mimeapps.list"), qPrintable(problem));
        QVERIFY(QFileInfo(configFile("mimeapps.list")).isDir());
        QVERIFY(!DefaultBrowser::isDefault());
    }
};

TAVEX_TEST_MAIN(TestDefaultBrowser)
#include "tst_defaultbrowser.moc"
