#include "platform/HostDisplay.h"

#include <QTest>

using HostDisplay::displayHost;

namespace {

QString ace(const QString &host)
{
    return QString::fromLatin1(QUrl::toAce(host));
}

} // namespace

class TestHostDisplay : public QObject
{
    Q_OBJECT

private slots:
    void hostsAreShownAsTheyMustBeRead_data();
    void hostsAreShownAsTheyMustBeRead();
    void otherNamesStayAsGiven_data();
    void otherNamesStayAsGiven();
    void addressesShowTheirHostThatWay_data();
    void addressesShowTheirHostThatWay();
};

// Each row's host is given as written; "Unicode" rows are shown as written,
// the others in their ASCII form.
void TestHostDisplay::hostsAreShownAsTheyMustBeRead_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("unicode");

    // Readable names.
    QTest::newRow("German") << u"bücher.de"_qs << true;
    QTest::newRow("Japanese: Han, Hiragana and Katakana in one label") << u"日本のテスト.jp"_qs << true;
    QTest::newRow("Korean: Hangul with Han") << u"한국語.kr"_qs << true;
    QTest::newRow("Chinese: Han with Bopomofo") << u"中文ㄅ.tw"_qs << true;
    QTest::newRow("Latin with Han") << u"tokyo東京.jp"_qs << true;
    QTest::newRow("Russian under a Cyrillic domain") << u"пример.рф"_qs << true;
    QTest::newRow("Russian that reads as no Latin word") << u"пример.com"_qs << true;
    QTest::newRow("Greek under its domain") << u"ελληνικά.gr"_qs << true;
    QTest::newRow("digits and hyphen beside Cyrillic") << u"москва-2024.рф"_qs << true;
    QTest::newRow("trailing dot") << u"bücher.de."_qs << true;
    QTest::newRow("several decoded labels") << u"bücher.straße.de"_qs << true;

    // Whole-script lookalikes: a word of Latin-looking letters in another script.
    QTest::newRow("Cyrillic apple") << u"аррӏе.com"_qs << false;
    QTest::newRow("Cyrillic small-capital lookalikes") << u"вмнт.com"_qs << false;
    QTest::newRow("Cyrillic lookalike under a subdomain") << u"www.аррӏе.example.org"_qs << false;
    QTest::newRow("Greek lookalike") << u"ορο.com"_qs << false;
    QTest::newRow("Greek chi and omicron") << u"χοχο.com"_qs << false;
    QTest::newRow("Greek kappa, iota and nu") << u"νικο.com"_qs << false;
    QTest::newRow("Armenian lookalike") << u"օրօ.com"_qs << false;
    QTest::newRow("Greek that reads as no Latin word") << u"παράδειγμα.com"_qs << true;
    // ... which are expected under a domain of their script.
    QTest::newRow("Cyrillic lookalike under .рф") << u"аррӏе.рф"_qs << true;
    QTest::newRow("Cyrillic lookalike under .ru") << u"сорока.ru"_qs << true;
    QTest::newRow("Greek lookalike under .gr") << u"χοχο.gr"_qs << true;
    // Mixed scripts in one label.
    QTest::newRow("Latin with one Cyrillic letter") << u"pаypal.com"_qs << false;
    QTest::newRow("Greek with Latin") << u"αlpha.com"_qs << false;
    QTest::newRow("Cyrillic with Greek") << u"пρимер.com"_qs << false;
    QTest::newRow("Hangul with Katakana") << u"한국テ.com"_qs << false;
    // Letters of the right script that still read as an ASCII name.
    QTest::newRow("dotless i") << u"gıthub.com"_qs << false;
    QTest::newRow("Latin alpha") << u"ɑpple.com"_qs << false;
    QTest::newRow("Latin with a Han stroke for l") << u"goog丨e.com"_qs << false;
    QTest::newRow("Latin with Katakana ro for o") << u"gロロgle.com"_qs << false;
    QTest::newRow("Latin with Katakana e for I") << u"エxample.com"_qs << false;
    QTest::newRow("Latin with Bopomofo for Y") << u"ㄚahoo.com"_qs << false;
    QTest::newRow("Latin with a Han hook for L") << u"g乚obal.com"_qs << false;
    // Characters that have no place in a name.
    QTest::newRow("digits of two systems") << u"١٢3.com"_qs << false;
    QTest::newRow("symbol posing as a slash") << u"example.com⁄login.example"_qs << false;
    QTest::newRow("dot above stacked on i") << u"i\u0307nfo.com"_qs << false;
    QTest::newRow("one bad label spoils the host") << u"bücher.аррӏе.com"_qs << false;
}

void TestHostDisplay::hostsAreShownAsTheyMustBeRead()
{
    QFETCH(QString, host);
    QFETCH(bool, unicode);
    const QString ascii = ace(host);
    QVERIFY2(ascii.contains("xn--"), qPrintable(ascii)); // a name the rule decides on
    const QString expected = unicode ? host : ascii;
    QCOMPARE(displayHost(ascii), expected);
    QCOMPARE(displayHost(host), expected);
    QCOMPARE(displayHost(expected), expected);
}

void TestHostDisplay::otherNamesStayAsGiven_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII name") << "www.example.com"
                                << "www.example.com";
    QTest::newRow("IPv4") << "127.0.0.1"
                          << "127.0.0.1";
    QTest::newRow("IPv6") << "::1"
                          << "::1";
    QTest::newRow("invalid punycode") << "xn--zzzzzzz-invalid.com"
                                      << "xn--zzzzzzz-invalid.com";
    QTest::newRow("punycode too short") << "xn--a.com"
                                        << "xn--a.com";
    QTest::newRow("ASCII name in punycode's clothes") << "xn--abc-.com"
                                                      << "xn--abc-.com";
    const QString longLabel = QString(63, QLatin1Char('a'));
    const QString tooLong = QStringList{longLabel, longLabel, longLabel, longLabel, "xn--bcher-kva.de"}.join('.');
    QTest::newRow("longer than DNS allows") << tooLong << tooLong;
    QTest::newRow("label longer than DNS allows") << "xn--" + QString(70, QLatin1Char('a')) + "-kva.de"
                                                  << "xn--" + QString(70, QLatin1Char('a')) + "-kva.de";
    QTest::newRow("control characters escaped") << "exa\nmple.com\x7f"
                                                << "exa%0Ample.com%7F";
    // A history site that is not a host: the local files' folder.
    QTest::newRow("not a host name, printable") << "My Computer"
                                                << "My Computer";
    QTest::newRow("not a host name at all") << u"a\u0000b\u00fc.com"_qs << "a%00b%C3%BC.com";
}

void TestHostDisplay::otherNamesStayAsGiven()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QCOMPARE(displayHost(host), shown);
}

void TestHostDisplay::addressesShowTheirHostThatWay_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lookalike host stays encoded") << "http://xn--80ak6aa92e.example/login?next=/#top"
                                                  << "http://xn--80ak6aa92e.example/login?next=/#top";
    QTest::newRow("readable host decoded, port and path kept")
        << "https://xn--bcher-kva.example:8443/a/b?c=d#e" << u"https://bücher.example:8443/a/b?c=d#e"_qs;
    QTest::newRow("Unicode host that is a lookalike")
        << u"https://аррӏе.example/"_qs << "https://xn--80ak6aa92e.example/";
    // A user name could pose as the host.
    QTest::newRow("user name and password left out") << "https://www.bank.example:secret@xn--80ak6aa92e.example/"
                                                     << "https://xn--80ak6aa92e.example/";
    QTest::newRow("IPv6") << "http://[::1]:8080/x"
                          << "http://[::1]:8080/x";
    QTest::newRow("no host") << "about:blank"
                             << "about:blank";
    QTest::newRow("local file") << "file:///tmp/a.html"
                                << "file:///tmp/a.html";
}

void TestHostDisplay::addressesShowTheirHostThatWay()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(HostDisplay::displayUrl(QUrl(address)), shown);
    QCOMPARE(HostDisplay::displayAddress(address), shown);
}

QTEST_GUILESS_MAIN(TestHostDisplay)

#include "tst_hostdisplay.moc"
