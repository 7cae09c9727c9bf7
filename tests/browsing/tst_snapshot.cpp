/*
 * Tests saving the active page as a JPEG, either the visible area or the whole document assembled
 * while scrolling. Each test builds a page of plain-colour blocks or bands and saves it through
 * the window's snapshot object or the Save Snapshot menu item. It then reads the file back and
 * checks the image size and sampled pixels within a tolerance. ModalWatcher catches the dialogs
 * and message boxes shown meanwhile, so failures and limits are judged by what the user is told.
 * m_pages supplies the pages and m_out collects the saved files.
 */
#include "browsing/PageCapture.h"
#include "browsing/Snapshot.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Fixture;

namespace {

// True when each of the red, green and blue channels of a lies within kTolerance of b, with alpha
// ignored. For example, a read-back red of 0xF4 against #ff0000 is off by 11 and passes, while
// white sampled where red was expected is off by 255 in green and fails.
bool near(QRgb a, QColor b)
{
    constexpr int kTolerance = 16; // JPEG's loss on plain colour
    return std::abs(qRed(a) - b.red()) <= kTolerance && std::abs(qGreen(a) - b.green()) <= kTolerance &&
           std::abs(qBlue(a) - b.blue()) <= kTolerance;
}

// Failure text for QVERIFY2 that names the sampled point and the colour actually found, so a
// failed check shows where the picture went wrong.
QString colourAt(const QImage &image, int x, int y)
{
    return QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(QColor(image.pixel(x, y)).name());
}

// Ten bands of plain colour, each kBand pixels high, one under the other.
constexpr int kBand = 300;
// Ten colours, picked as kBands[i % 10] for band i by both bandsBody and the checks; each pair of
// neighbours, including the last and first, differs in some channel by far more than the
// tolerance.
const QColor kBands[] = {"#ff0000", "#00a000", "#0000ff", "#ffff00", "#00ffff",
                         "#ff00ff", "#800000", "#008080", "#000080", "#ff8000"};

// Emits one div for every kBand pixels of height, rounding up: the default gives exactly ten
// bands, 3000 pixels, while 3050 would give eleven. Taller pages repeat the colour list, and zero
// margins put band i at y = i * kBand CSS pixels.
QString bandsBody(int height = 10 * kBand)
{
    QString body = QStringLiteral("<style>html, body { margin: 0; } div { height: %1px; }</style>").arg(kBand);
    for (int y = 0, i = 0; y < height; y += kBand, ++i)
        body += QStringLiteral("<div style='background: %1'></div>").arg(kBands[i % 10].name());
    return body;
}

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT

private:
    // Test pages and saved pictures live for the whole test object, so files written in one test
    // stay until it is destroyed.
    PageFolder m_pages;
    QTemporaryDir m_out;

    // A window showing the page written as name.
    std::unique_ptr<MainWindow> windowOn(const QString &name, const QString &body)
    {
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        // A page that fails to load yields null, which is why every caller QVERIFYs the pointer
        // before use.
        if (!EngineWaits::loadAndWait(*engine, m_pages.write(name, name, body)))
            return nullptr;
        return w;
    }

    static QVariant script(MainWindow &w, const QString &text)
    {
        // Returns the value of the script's last expression; the tests use it to scroll and to
        // read the scroll position and the viewport width.
        return EngineWaits::evaluate(*w.pages().ActiveEngine(), text);
    }

private slots:
    void visibleAreaAtItsOwnSize()
    {
        auto w = windowOn("blocks.html", "<style>body { margin: 0; background: #ffffff; } div { position: absolute; "
                                         "width: 100px; height: 80px; }</style>"
                                         "<div style='left: 0; top: 0; background: #ff0000'></div>"
                                         "<div style='left: 200px; top: 100px; background: #0000ff'></div>"
                                         "<div style='left: 400px; top: 20px; background: #00a000'></div>"
                                         "<div style='height: 5000px; width: 10px'></div>");
        QVERIFY(w);
        // Resizing is not immediate, so the QTRY_COMPARE below waits for the engine to reach the
        // new width before anything is captured; the 5000-pixel div makes the page scrollable.
        w->resize(700, 400);
        TBrowserHost *engine = w->pages().ActiveEngine();
        QTRY_COMPARE(engine->width(), 700);
        QVERIFY(script(*w, "window.scrollTo(0, 10); window.scrollY").toInt() == 10);

        const QString path = m_out.filePath("visible.jpg");
        QVERIFY(w->snapshot().saveSnapshotTo(path));
        QImage shot(path);
        QCOMPARE(shot.size(), engine->size());
        // Scrolled by 10: what the page shows, not the document's top.
        QVERIFY2(near(shot.pixel(50, 30), Qt::red), qPrintable(colourAt(shot, 50, 30)));
        // The red block covers page y 0 to 80, which at scroll 10 ends at view y 70, so y 75 must
        // already be white.
        QVERIFY2(near(shot.pixel(50, 75), Qt::white), qPrintable(colourAt(shot, 50, 75)));
        // The blue block at page (200,100) shows at view (200,90) after scrolling, so (250,130)
        // falls inside it.
        QVERIFY2(near(shot.pixel(250, 130), Qt::blue), qPrintable(colourAt(shot, 250, 130)));
        QVERIFY2(near(shot.pixel(450, 50), QColor("#00a000")), qPrintable(colourAt(shot, 450, 50)));
        // x 150 lies between the red block, which ends at 100, and the blue one, which starts at
        // 200.
        QVERIFY2(near(shot.pixel(150, 50), Qt::white), qPrintable(colourAt(shot, 150, 50)));
    }

    void dialogAsksForAJpegName()
    {
        auto w = window();
        ModalWatcher watcher;
        QStringList filters;
        // Runs while the Save Snapshot dialog is open: it checks the dialog's setup, then types a
        // bare name, which the jpg default suffix turns into typed.jpg.
        watcher.setDialogHandler([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            filters = files->nameFilters();
            QCOMPARE(files->defaultSuffix(), QString("jpg"));
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            QVERIFY(!files->testOption(QFileDialog::DontConfirmOverwrite));
            QVERIFY(files->isSizeGripEnabled());
            files->setDirectory(m_out.path());
            files->findChild<QLineEdit *>("fileNameEdit")->setText("typed");
            QMetaObject::invokeMethod(files, "accept");
            // If accept has not closed the dialog, this reject ends its modal loop later so the
            // test cannot hang.
            QTimer::singleShot(3000, files, &QFileDialog::reject);
        });
        w->menu().mniSaveSnapshot->trigger();
        // Read after trigger returns, because the handler filled filters while the dialog was
        // open.
        QCOMPARE(filters, QStringList({"Images (*.jpg)", "All Files (*)"}));
        QCOMPARE(QImage(m_out.filePath("typed.jpg")).size(), w->pages().ActiveEngine()->size());
        // A successful save shows no message box.
        QVERIFY(watcher.messages().isEmpty());
    }

    // Root writes even into read-only folders: these names fail for anyone.
    void aFailureIsToldAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fullPage");
        // taken is made a folder below, so a file of that name cannot be created;
        // plain.txt/shot.jpg needs a folder where a regular file stands.
        QTest::newRow("visible, name of a folder") << "taken" << false;
        QTest::newRow("visible, under a file") << "plain.txt/shot.jpg" << false;
        QTest::newRow("full page, name of a folder") << "taken" << true;
    }

    void aFailureIsToldAndLeavesNoFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, fullPage);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("taken"));
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        auto w = window();
        ModalWatcher watcher;
        const QString path = dir.filePath(name);
        // Each row must fail, tell the user once with the path followed by ": " and a reason, and
        // leave the folder exactly as made: plain.txt and an empty taken.
        QVERIFY(!(fullPage ? w->snapshot().saveFullSnapshotTo(path) : w->snapshot().saveSnapshotTo(path)));
        // QTRY because the message may arrive after the save call has returned.
        QTRY_COMPARE(watcher.messages().size(), 1);
        const QString message = watcher.messages().constFirst();
        QVERIFY2(message.contains(path) && message.contains(": ") && !message.endsWith(": "), qPrintable(message));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"plain.txt", "taken"}));
        QVERIFY(QDir(dir.filePath("taken")).isEmpty());
    }

    void anEngineThatIsNotShownGivesNoPicture()
    {
        // An engine that was constructed but never shown: the JPEG call reports a non-empty error
        // and writes nothing, and the whole-document capture returns a null image.
        TBrowserHost hidden;
        const QString path = m_out.filePath("hidden.jpg");
        QVERIFY(!Snapshot::generateJPEGfromBrowser(&hidden, path).isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(PageCapture::wholeDocument(&hidden).image.isNull());
    }

    void fullPageOfALongDocument_data()
    {
        // The zoom scales CSS pixels to image pixels, so every expected size and position below is
        // its CSS value times zoom.
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("as it is") << 1.0;
        QTest::newRow("zoomed in") << 2.0;
        QTest::newRow("zoomed out") << 0.5;
    }

    void fullPageOfALongDocument()
    {
        QFETCH(qreal, zoom);
        auto w = windowOn("bands.html", bandsBody());
        QVERIFY(w);
        TBrowserHost *engine = w->pages().ActiveEngine();
        engine->setZoomFactor(zoom);
        w->resize(700, 400);
        // Waits until the view is shorter than two bands, so the 3000-pixel page needs several
        // views to cover.
        QTRY_VERIFY(engine->height() < 2 * kBand); // the page is several views long
        // Starting scrolled to 800 checks that the capture still begins at the document's top and
        // then restores the scroll position, as the last check verifies.
        QCOMPARE(script(*w, "window.scrollTo(0, 800); window.scrollY").toInt(), 800);

        const QString path = m_out.filePath("full.jpg");
        ModalWatcher watcher;
        QVERIFY(w->snapshot().saveFullSnapshotTo(path));
        QVERIFY(watcher.messages().isEmpty());
        const QImage shot(path);
        const int viewportWidth = script(*w, "document.documentElement.clientWidth").toInt();
        // int() truncates: at zoom 0.5 a viewport 683 pixels wide gives an expected width of 341.
        const auto scaled = [zoom](int css) { return int(css * zoom); };
        QCOMPARE(shot.size(), QSize(scaled(viewportWidth), scaled(10 * kBand)));
        for (int i = 0; i < 10; ++i)
            for (int y : {scaled(i * kBand) + 3, scaled(i * kBand + kBand / 2), scaled((i + 1) * kBand) - 4})
                for (int x : {5, shot.width() - 5})
                    QVERIFY2(near(shot.pixel(x, y), kBands[i]), qPrintable(colourAt(shot, x, y)));
        QCOMPARE(script(*w, "window.scrollY").toInt(), 800);
    }

    // A page that goes to another address while it is scrolled through
    // would give a picture of two documents: it is told, and nothing is saved.
    void fullPageOfAPageThatGoesElsewhere()
    {
        m_pages.write("elsewhere.html", "elsewhere", "<p>another document</p>");
        // The script leaves for another page once scrollY passes 500, which the full-page
        // capture's own scrolling reaches on a 3000-pixel page.
        auto w = windowOn("leaving.html", bandsBody() + "<script>addEventListener('scroll', () => { "
                                                        "if (scrollY > 500) location.replace('elsewhere.html'); });"
                                                        "</script>");
        QVERIFY(w);
        w->resize(700, 400);
        QTRY_VERIFY(w->pages().ActiveEngine()->height() < 2 * kBand);
        ModalWatcher watcher;
        const QString path = m_out.filePath("leaving.jpg");
        QVERIFY(!w->snapshot().saveFullSnapshotTo(path));
        QTRY_COMPARE(watcher.messages().size(), 1);
        // The text "another document" appears only in the page navigated to, so the message must
        // reflect the new document.
        QVERIFY2(watcher.messages().constFirst().contains("another document"),
                 qPrintable(watcher.messages().constFirst()));
        QVERIFY(!QFile::exists(path));
    }

    void fullPageOfAShortDocument()
    {
        auto w = windowOn("short.html", "<style>html, body { margin: 0; background: #ffffff; }</style>"
                                        "<div style='height: 40px; background: #0000ff'></div>");
        QVERIFY(w);
        const QString path = m_out.filePath("short.jpg");
        QVERIFY(w->snapshot().saveFullSnapshotTo(path));
        const QImage shot(path);
        // Nothing to scroll: the view itself.
        QCOMPARE(shot.size(), w->pages().ActiveEngine()->size());
        QVERIFY2(near(shot.pixel(10, 20), Qt::blue), qPrintable(colourAt(shot, 10, 20)));
        // Below the 40-pixel blue div the white body fills the rest of the view.
        QVERIFY2(near(shot.pixel(10, shot.height() - 5), Qt::white), qPrintable(colourAt(shot, 10, shot.height() - 5)));
    }

    void fullPageIsCutAtItsLimit()
    {
        // Ten bands taller than the limit, so the capture has to stop before the document ends.
        const int height = PageCapture::kMaxFullHeight + 10 * kBand;
        auto w = windowOn("endless.html", bandsBody(height));
        QVERIFY(w);
        // A taller view needs fewer steps.
        w->resize(900, 1400);
        QTRY_VERIFY(w->pages().ActiveEngine()->height() > 1000);
        ModalWatcher watcher;
        const QString path = m_out.filePath("cut.jpg");
        QVERIFY(w->snapshot().saveFullSnapshotTo(path));
        QTRY_COMPARE(watcher.messages().size(), 1);
        // Exactly one message reports the cut, quoting this number.
        QVERIFY2(watcher.messages().constFirst().contains("16384"), qPrintable(watcher.messages().constFirst()));
        const QImage shot(path);
        QCOMPARE(shot.height(), PageCapture::kMaxFullHeight);
        // Samples the middle of every band down to the cut; bands repeat every ten, so y 3150 lies
        // in band 10 and must be kBands[0], red.
        for (int y = kBand / 2; y < shot.height(); y += kBand)
            QVERIFY2(near(shot.pixel(5, y), kBands[(y / kBand) % 10]), qPrintable(colourAt(shot, 5, y)));
        const int last = PageCapture::kMaxFullHeight - 3;
        // Three pixels above the bottom edge must still show the right band, so the last strip was
        // really filled.
        QVERIFY2(near(shot.pixel(5, last), kBands[(last / kBand) % 10]), qPrintable(colourAt(shot, 5, last)));
        // The capture started at the top and must leave the page scrolled back to 0.
        QCOMPARE(script(*w, "window.scrollY").toInt(), 0);
    }
};

TAVEX_TEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
