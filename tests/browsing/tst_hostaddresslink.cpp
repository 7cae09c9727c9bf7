#include "browsing/HostAddressLink.h"
#include "host/BrowserHost.h"
#include "platform/UserStore.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/AddressCombo.h"

#include <QBuffer>
#include <QHttpServer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool loaded(TBrowserHost &host, const QString &url)
{
    return QTest::qWaitFor([&] { return !host.Busy() && host.LocationURL() == url; }, 20000);
}

// A box and a host side by side, linked as a page of the window would be.
struct LinkedBox
{
    QWidget window;
    TAddressCombo *box = new TAddressCombo(&window);
    TBrowserHost *host = new TBrowserHost(&window);
    HostAddressLink *link = new HostAddressLink(host, &window);

    LinkedBox()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(host);
        window.resize(600, 400);
        window.show();
        box->SetBrowserHost(link);
    }

    void enter(const QString &text)
    {
        box->setEditText(text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
};

} // namespace

// The address box's own options, the ones the main window leaves off, work
// when a box is linked to a real page.
class TestHostAddressLink : public QObject
{
    Q_OBJECT

    PageFolder m_files;

private slots:
    void textOnLoadTakesTheStartPageAndGoesThere()
    {
        const QString start = QUrl::fromLocalFile(m_files.write("start.html", "Start")).toString();
        UserStore::user().writeString(StoreKeys::Main, StoreKeys::StartPage, start);
        LinkedBox linked;
        linked.box->TextOnLoad = TTextOnLoad::tlIEHomePage;
        linked.box->AutoNavigateOnLoad = true;
        linked.box->Loaded();
        QCOMPARE(linked.box->currentText(), start);
        QVERIFY(loaded(*linked.host, start));
        UserStore::user().deleteValue(StoreKeys::Main, StoreKeys::StartPage);
    }

    // Enter sends the page where the box says; the hint is then the title of
    // the page that came.
    void enterNavigatesAndTheHintNamesThePage()
    {
        const QString page = QUrl::fromLocalFile(m_files.write("hint.html", "Hinted Page")).toString();
        LinkedBox linked;
        linked.box->AutoNavigateOnEnterKey = true;
        linked.box->ShowSiteToolTip = true;
        linked.enter(page);
        QVERIFY(loaded(*linked.host, page));
        QCOMPARE(linked.box->toolTip(), QStringLiteral("Hinted Page"));
    }

    void textAfterNavigationIsThePages_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("address") << false;
        QTest::newRow("title") << true;
    }

    void textAfterNavigationIsThePages()
    {
        QFETCH(bool, byName);
        const QString page = QUrl::fromLocalFile(m_files.write("after.html", "After Page")).toString();
        LinkedBox linked;
        linked.host->Navigate(page);
        linked.box->UpdateTextAfterNav = true;
        linked.box->TextAfterNav = byName ? TTextAfterNav::anLocationName : TTextAfterNav::anLocationUrl;
        // Asked while the page is still loading: the box waits for it.
        linked.enter(QStringLiteral("anything"));
        QCOMPARE(linked.box->currentText(), byName ? QStringLiteral("After Page") : page);
    }

    // The icon beside a web address is the one the engine found for the page.
    void theFaviconIsThePagesOwn()
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QHttpServer http;
        http.route("/", [] {
            return QByteArray("<html><head><title>Iconed</title><link rel=icon href=/icon.png></head></html>");
        });
        http.route("/icon.png", [png] { return QHttpServerResponse("image/png", png); });
        auto *tcp = new QTcpServer;
        QVERIFY(tcp->listen(QHostAddress::LocalHost));
        http.bind(tcp);
        const QString page = QStringLiteral("http://127.0.0.1:%1/").arg(tcp->serverPort());

        LinkedBox linked;
        linked.box->ShowFavicon = true;
        QSignalSpy iconChanged(linked.link, &AddressComboBrowser::pageIconChanged);
        linked.host->Navigate(page);
        QVERIFY(loaded(*linked.host, page));
        QTRY_VERIFY_WITH_TIMEOUT(!linked.host->icon().isNull(), 10000);
        linked.enter(page);
        QCOMPARE(linked.box->ShownIcon().kind, AddressIcon::Favicon);
        const QImage shown = linked.box->ShownIcon().icon.pixmap(16, 16).toImage();
        QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::red));
    }
};

TAVEX_TEST_MAIN(TestHostAddressLink)
#include "tst_hostaddresslink.moc"
