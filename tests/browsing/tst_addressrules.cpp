#include "browsing/AddressRules.h"
#include "support/TestEnvironment.h"

class TestAddressRules : public QObject
{
    Q_OBJECT

private slots:
    void typedTextBecomesAnAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        const QString search = AddressRules::searchPrefix();
        QTest::newRow("words") << "weather report" << search + "weather+report";
        QTest::newRow("single word") << "localhost" << search + "localhost";
        QTest::newRow("dotted name") << "alpha.beta"
                                     << "http://alpha.beta/";
        QTest::newRow("dotted name with path and blank") << "alpha.beta/a b"
                                                         << "http://alpha.beta/a b";
        QTest::newRow("http without slash") << "http://alpha.beta"
                                            << "http://alpha.beta/";
        QTest::newRow("https") << "https://alpha.beta"
                               << "https://alpha.beta";
        QTest::newRow("ftp") << "ftp://files.alpha.beta"
                             << "ftp://files.alpha.beta/";
        QTest::newRow("port") << "alpha.beta:8080"
                              << "alpha.beta:8080";
        QTest::newRow("drive path") << "c:\\pages\\a.htm"
                                    << "c:\\pages\\a.htm";
        QTest::newRow("about") << "about:blank"
                               << "about:blank";
        // Search words keep their meaning.
        QTest::newRow("plus") << "c++" << search + "c%2B%2B";
        QTest::newRow("ampersand") << "AT&T" << search + "AT%26T";
        QTest::newRow("percent") << "50% off" << search + "50%25+off";
        QTest::newRow("hash") << "#1 hit" << search + "%231+hit";
        // Local paths stay as typed.
        QTest::newRow("absolute path") << "/home/me/page.html"
                                       << "/home/me/page.html";
        QTest::newRow("home path") << "~/page"
                                   << "~/page";
    }

    void typedTextBecomesAnAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(AddressRules::addressFor(typed), sent);
    }

    void searchPrefixForm()
    {
        const QString prefix = AddressRules::searchPrefix();
        QVERIFY(prefix.startsWith("http://"));
        QVERIFY(prefix.endsWith("/?q="));
    }

    // Pasted text reaches the rules as one line: control characters go first.
    void controlsAreDropped_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("lines that look like settings") << "two words\n[Settings]\nFullScreen=1"
                                                       << "two words[Settings]FullScreen=1";
        QTest::newRow("address broken over lines") << "http://alpha.beta/a/\r\nb.html"
                                                   << "http://alpha.beta/a/b.html";
        QTest::newRow("tab, NUL, DEL, NEL") << QString("a\tb") + QChar(0) + QChar(0x7f) + QChar(0x85) + "c"
                                            << "abc";
        QTest::newRow("line and paragraph separators") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << "ab";
        QTest::newRow("blanks and letters kept")
            << QString::fromUtf8(" \u691c\u7d22 \U0001F600 ") << QString::fromUtf8(" \u691c\u7d22 \U0001F600 ");
    }

    void controlsAreDropped()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QCOMPARE(AddressRules::withoutControls(pasted), kept);
    }

    void trimming()
    {
        QCOMPARE(AddressRules::trimmed(QString("\t  alpha.beta \r\n")), QString("alpha.beta"));
        QCOMPARE(AddressRules::trimmed(QString(" \x01 ")), QString());
    }
};

TAVEX_TEST_MAIN(TestAddressRules)
#include "tst_addressrules.moc"
