#include "app/TabStrip.h"
#include "browsing/PageCommands.h"
#include "host/BrowserUtilities.h"
#include "platform/HistoryStore.h"
#include "platform/UserStore.h"
#include "support/BrowserWindowFixture.h"
#include "support/EngineWaits.h"
#include "support/ModalWatcher.h"
#include "support/PageFolder.h"
#include "support/TestEnvironment.h"
#include "widgets/FindBar.h"
#include "widgets/InternetOptionsDialog.h"
#include "widgets/PropertiesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Fixture;
using EngineWaits::evaluate;

namespace {

PageCommands &commandsOf(MainWindow &w)
{
    return *w.findChild<PageCommands *>();
}

// The output of a poppler tool on a file.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("(%1 did not finish)").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestPageCommands : public QObject
{
    Q_OBJECT

    PageFolder m_files;

    static void open(MainWindow &w, const QString &path)
    {
        w.files().OpenAddress(path);
        QVERIFY(loaded(w.pages().ActiveEngine()));
    }

    static QWidget *focusOn(MainWindow &w, const QString &where)
    {
        TBrowserHost *engine = w.pages().ActiveEngine();
        QWidget *target = where == "page"          ? (engine->focusProxy() ? engine->focusProxy() : engine)
                          : where == "address box" ? static_cast<QWidget *>(w.addressBox())
                                                   : static_cast<QWidget *>(w.tabStrip());
        w.activateWindow();
        target->setFocus();
        [&] { QTRY_VERIFY(QApplication::focusWidget() == target); }();
        return target;
    }

private slots:
    // Each zoom item sets the shown document's body zoom, which scales it;
    // no other page and no later document is touched.
    void zoom_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<int>("height");
        QTest::newRow("50%") << "50%"
                             << "0.5" << 50;
        QTest::newRow("100% after 200%") << "100%"
                                         << "1" << 100;
        QTest::newRow("200%") << "200%"
                              << "2" << 200;
    }

    void zoom()
    {
        QFETCH(QString, item);
        QFETCH(QString, zoom);
        QFETCH(int, height);
        auto w = window();
        const QString body = "<style>body { margin: 0 }</style><div style='height: 100px'>box</div>";
        open(*w, m_files.write("other.html", "Other", body));
        TBrowserHost *first = w->pages().ActiveEngine();
        w->pages().NewPage();
        open(*w, m_files.write("zoom.html", "Zoom", body));
        TBrowserHost *active = w->pages().ActiveEngine();
        // The document's height as drawn, zoom included.
        const QString drawnHeight = "Math.round(document.documentElement.getBoundingClientRect().height)";
        w->menu().mniZoom200->trigger();
        QTRY_COMPARE(evaluate(*active, "document.body.style.zoom").toString(), QStringLiteral("2"));
        QAction *chosen = item == "50%" ? w->toolBar().N501 : item == "100%" ? w->toolBar().N1001 : w->toolBar().N2001;
        chosen->trigger();
        QTRY_COMPARE(evaluate(*active, "document.body.style.zoom").toString(), zoom);
        QCOMPARE(evaluate(*active, drawnHeight).toInt(), height);
        QCOMPARE(evaluate(*first, "document.body.style.zoom").toString(), QString());

        QSignalSpy reloaded(active, &TWebBrowser::DownloadComplete);
        active->reload(); // the next document is drawn as it comes
        QVERIFY(reloaded.wait(20000));
        QTRY_COMPARE(evaluate(*active, "document.body.style.zoom").toString(), QString());
    }

    // Without a body to zoom the error is shown and nothing changes.
    void zoomWithoutBodyShowsError()
    {
        auto w = window();
        ModalWatcher watcher;
        const QString svg = m_files.path("drawing.svg");
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='5' height='5'/></svg>");
        file.close();
        open(*w, svg);
        w->menu().mniZoom50->trigger();
        QTRY_COMPARE(watcher.messages().size(), 1);
        QVERIFY2(watcher.messages().constFirst().contains("no body"), qPrintable(watcher.messages().constFirst()));

        w->pages().NewPage(); // never sent anywhere: no document at all
        w->menu().mniZoom200->trigger();
        QTRY_COMPARE(watcher.messages().size(), 2);
    }

    // Text size: level 4 - tag, exactly five levels.
    void textSize_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<double>("factor");
        QTest::newRow("Largest") << 0 << 1.5;
        QTest::newRow("Large") << 1 << 1.2;
        QTest::newRow("Medium") << 2 << 1.0;
        QTest::newRow("Smaller") << 3 << 0.9;
        QTest::newRow("Smallest") << 4 << 0.75;
        QTest::newRow("tag -1: nothing") << -1 << 0.9;
        QTest::newRow("tag 5: nothing") << 5 << 0.9;
    }

    void textSize()
    {
        QFETCH(int, tag);
        QFETCH(double, factor);
        auto w = window();
        TBrowserHost *engine = w->pages().ActiveEngine();
        w->toolBar().Smaller1->trigger();
        QCOMPARE(engine->zoomFactor(), 0.9);
        const QList<QAction *> items{w->toolBar().mniFontSize, w->toolBar().Large1, w->toolBar().Medium1,
                                     w->toolBar().Smaller1, w->toolBar().Smallest1};
        if (tag >= 0 && tag < items.size()) {
            QCOMPARE(items.at(tag)->data().toInt(), tag);
            items.at(tag)->trigger();
        } else {
            commandsOf(*w).TextSize(tag);
        }
        QCOMPARE(engine->zoomFactor(), factor);
    }

    // The edit commands act where the keyboard focus is: the page, the
    // address box, or (anywhere else) nowhere.
    void editCommands_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("selected");
        // The page's field holds "page text" with "page" selected, the box
        // "box text" with "box" selected; the clipboard holds "clip".
        QTest::newRow("copy, page") << "page"
                                    << "copy"
                                    << "page"
                                    << "page text"
                                    << "box text"
                                    << "page";
        QTest::newRow("copy, box") << "address box"
                                   << "copy"
                                   << "box"
                                   << "page text"
                                   << "box text"
                                   << "box";
        QTest::newRow("copy, tabs") << "tab strip"
                                    << "copy"
                                    << "clip"
                                    << "page text"
                                    << "box text"
                                    << "";
        QTest::newRow("cut, page") << "page"
                                   << "cut"
                                   << "page"
                                   << " text"
                                   << "box text"
                                   << "";
        QTest::newRow("cut, box") << "address box"
                                  << "cut"
                                  << "box"
                                  << "page text"
                                  << " text"
                                  << "";
        QTest::newRow("cut, tabs") << "tab strip"
                                   << "cut"
                                   << "clip"
                                   << "page text"
                                   << "box text"
                                   << "";
        QTest::newRow("paste, page") << "page"
                                     << "paste"
                                     << "clip"
                                     << "clip text"
                                     << "box text"
                                     << "";
        QTest::newRow("paste, box") << "address box"
                                    << "paste"
                                    << "clip"
                                    << "page text"
                                    << "clip text"
                                    << "";
        QTest::newRow("paste, tabs") << "tab strip"
                                     << "paste"
                                     << "clip"
                                     << "page text"
                                     << "box text"
                                     << "";
        QTest::newRow("select all, page") << "page"
                                          << "select all"
                                          << "clip"
                                          << "page text"
                                          << "box text"
                                          << "page text";
        QTest::newRow("select all, box") << "address box"
                                         << "select all"
                                         << "clip"
                                         << "page text"
                                         << "box text"
                                         << "box text";
        QTest::newRow("select all, tabs") << "tab strip"
                                          << "select all"
                                          << "clip"
                                          << "page text"
                                          << "box text"
                                          << "page";
        QTest::newRow("delete, page") << "page"
                                      << "delete"
                                      << "clip"
                                      << " text"
                                      << "box text"
                                      << "";
        QTest::newRow("delete, box") << "address box"
                                     << "delete"
                                     << "clip"
                                     << "page text"
                                     << " text"
                                     << "";
    }

    void editCommands()
    {
        QFETCH(QString, where);
        QFETCH(QString, command);
        QFETCH(QString, clipboard);
        QFETCH(QString, field);
        QFETCH(QString, box);
        QFETCH(QString, selected);
        auto w = window();
        open(*w, m_files.write("edit.html", "Edit", "<input id='f' value='page text'>"));
        TBrowserHost *engine = w->pages().ActiveEngine();
        QLineEdit *edit = w->addressBox()->lineEdit();
        QApplication::clipboard()->setText("clip");
        focusOn(*w, where);
        edit->setText("box text");
        edit->setSelection(0, 3);
        QCOMPARE(evaluate(*engine, "var f = document.getElementById('f'); f.focus(); f.setSelectionRange(0, 4); "
                                   "f.value.substring(f.selectionStart, f.selectionEnd)")
                     .toString(),
                 QStringLiteral("page"));

        const MainMenu &m = w->menu();
        QAction *action = command == "copy"     ? m.mniCopy
                          : command == "cut"    ? m.mniCut
                          : command == "paste"  ? m.mniPaste
                          : command == "delete" ? m.mniDelete
                                                : m.mniSelectAll;
        action->trigger();

        const QString pageSelection = "f.value.substring(f.selectionStart, f.selectionEnd)";
        QTRY_COMPARE(evaluate(*engine, "f.value").toString(), field);
        QTRY_COMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(edit->text(), box);
        if (command != "select all")
            return;
        if (where == "address box")
            QCOMPARE(edit->selectedText(), selected);
        else
            QTRY_COMPARE(evaluate(*engine, pageSelection).toString(), selected);
    }

    // Find: counts, next and previous, match case; closing clears; a page
    // without a document gets no bar.
    void find()
    {
        auto w = window();
        open(*w, m_files.write("find.html", "Find", "<p>apple Apple</p><p>apple banana APPLE</p>"));
        PageCommands &commands = commandsOf(*w);
        FindBar *bar = commands.findBar();
        QVERIFY(!bar->isVisible());
        w->menu().mniFind->trigger();
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->edit()->hasFocus());
        QTest::keyClicks(bar->edit(), "apple");
        QTRY_COMPARE(bar->resultText(), QStringLiteral("1 of 4"));
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QTRY_COMPARE(bar->resultText(), QStringLiteral("2 of 4"));
        QTest::keyClick(bar->edit(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE(bar->resultText(), QStringLiteral("1 of 4"));
        bar->matchCaseBox()->setChecked(true);
        QTRY_VERIFY(bar->resultText().endsWith(" of 2")); // "apple" twice in lower case
        QTest::keyClicks(bar->edit(), "s");
        QTRY_COMPARE(bar->resultText(), QStringLiteral("No matches"));

        QTest::keyClick(bar->edit(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());

        ModalWatcher watcher;
        w->pages().NewPage();
        w->menu().mniFind->trigger();
        QVERIFY(!bar->isVisible());
        QTest::qWait(100);
        QCOMPARE(watcher.messages(), QStringList());
    }

    // Ctrl+F opens the bar wherever the focus is in the window, the page included.
    void findKey_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("page") << "page";
        QTest::newRow("address box") << "address box";
        QTest::newRow("tab strip") << "tab strip";
    }

    void findKey()
    {
        QFETCH(QString, where);
        auto w = window();
        open(*w, m_files.write("findkey.html", "Find key", "<p>words</p>"));
        FindBar *bar = commandsOf(*w).findBar();
        QTest::keyClick(focusOn(*w, where), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(bar->edit()->hasFocus());
    }

    // Source: a new page with the engine's view of the markup.
    void source()
    {
        auto w = window();
        const QString page = m_files.write("source.html", "Markup", "<p id='x'>text</p>");
        open(*w, page);
        const int before = w->pages().PageCount();
        w->menu().mniViewSource->trigger();
        QCOMPARE(w->pages().PageCount(), before + 1);
        TBrowserHost *source = w->pages().ActiveEngine();
        QVERIFY(loaded(source));
        QCOMPARE(source->LocationURL(), "view-source:" + QUrl::fromLocalFile(page).toString());
        QTRY_VERIFY(evaluate(*source, "document.body.innerText").toString().contains("<title>Markup</title>"));
    }

    // Print to a PDF file: the engine's own PDF, with the page's text, laid
    // out as Page Setup said for the rest of the run.
    void printToPdfFollowsPageSetup()
    {
        auto w = window();
        open(*w, m_files.write("print.html", "Print", "<p>Printed words here</p>"));
        QTemporaryDir out;
        int pdfCount = 0;
        const auto pdfName = [&] { return out.filePath(QStringLiteral("page%1.pdf").arg(pdfCount)); };
        ModalWatcher watcher;
        watcher.setDialogHandler([&](QWidget *modal) {
            if (auto *print = qobject_cast<QPrintDialog *>(modal)) {
                ++pdfCount;
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(pdfName());
                print->done(QDialog::Accepted);
            } else if (auto *setup = qobject_cast<QPageSetupDialog *>(modal)) {
                auto *landscape = setup->findChild<QRadioButton *>("landscape");
                QVERIFY(landscape);
                landscape->click();
                setup->accept();
            }
        });

        w->toolBar().tbPrint->trigger();
        QVERIFY(QFile::exists(pdfName()));
        QVERIFY(popplerOutput("pdftotext", {pdfName(), "-"}).contains("Printed words here"));
        const QString portrait = popplerOutput("pdfinfo", {pdfName()});

        w->menu().mniPageSetup->trigger();
        w->menu().mniPrint->trigger();
        QCOMPARE(pdfCount, 2);
        const QString landscape = popplerOutput("pdfinfo", {pdfName()});
        const QRegularExpression size(R"(Page size:\s+([\d.]+) x ([\d.]+))");
        const auto portraitSize = size.match(portrait), landscapeSize = size.match(landscape);
        QVERIFY2(portraitSize.hasMatch() && landscapeSize.hasMatch(), qPrintable(portrait + landscape));
        QVERIFY(portraitSize.captured(1).toDouble() < portraitSize.captured(2).toDouble());
        QVERIFY(landscapeSize.captured(1).toDouble() > landscapeSize.captured(2).toDouble());
        QCOMPARE(watcher.messages(), QStringList());
    }

    // A page that goes while the engine prints it ends the wait with a
    // message; nothing is left waiting for good.
    void aPageClosedWhilePrinting()
    {
        auto w = window();
        w->pages().NewPage();
        QString body;
        for (int i = 0; i < 3000; ++i)
            body += QStringLiteral("<p>line %1</p>").arg(i);
        open(*w, m_files.write("long.html", "Long", body));
        QTemporaryDir out;
        const QString pdf = out.filePath("long.pdf");
        ModalWatcher watcher;
        watcher.setDialogHandler([&](QWidget *modal) {
            if (auto *print = qobject_cast<QPrintDialog *>(modal)) {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(pdf);
                print->done(QDialog::Accepted);
                QTimer::singleShot(20, w.get(), [&w] { w->pages().ClosePage(w->pages().ActiveTabIndex()); });
            }
        });
        // Hang guard: ends every event loop, the print's wait included.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(20000);
        w->menu().mniPrint->trigger();
        QVERIFY(guard.isActive());
        QTRY_COMPARE(watcher.messages().size(), 1);
        QVERIFY2(watcher.messages().constFirst().contains(pdf), qPrintable(watcher.messages().constFirst()));
    }

    // The preview shows the engine's pages: a tall document fills several.
    void printPreview()
    {
        auto w = window();
        open(*w, m_files.write("tall.html", "Tall", "<div style='height:3000px'>top</div><p>bottom</p>"));
        ModalWatcher watcher;
        int pages = 0;
        watcher.setDialogHandler([&](QWidget *modal) {
            auto *preview = modal->findChild<QPrintPreviewWidget *>();
            if (preview)
                (void)QTest::qWaitFor([&] { return preview->pageCount() >= 2; }, 20000);
            pages = preview ? preview->pageCount() : -1;
            static_cast<QDialog *>(modal)->reject();
        });
        w->menu().mniPrintPreview->trigger();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QCOMPARE(watcher.messages(), QStringList());
    }

    void properties()
    {
        auto w = window();
        const QString page = m_files.write("props.html", "Props & <b>title</b>", "<p>body</p>");
        open(*w, page);
        ModalWatcher watcher;
        QMap<QString, QString> shown;
        watcher.setDialogHandler([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<PropertiesDialog *>(modal))
                for (const char *caption : {"Title:", "Address:", "Type:", "Size:", "Connection:", "Modified:"})
                    shown[caption] = dialog->value(caption);
            static_cast<QDialog *>(modal)->accept();
        });
        w->menu().mniProperties->trigger();
        QTRY_COMPARE(watcher.dialogCount(), 1);
        QCOMPARE(shown["Title:"], QStringLiteral("Props & <b>title</b>"));
        QCOMPARE(shown["Address:"], QUrl::fromLocalFile(page).toString());
        QCOMPARE(shown["Type:"], QStringLiteral("text/html"));
        QCOMPARE(shown["Size:"], QStringLiteral("%1 bytes").arg(QLocale().toString(QFileInfo(page).size())));
        QCOMPARE(shown["Connection:"], QStringLiteral("Local file"));
        QVERIFY(!shown["Modified:"].isEmpty());

        w->pages().NewPage(); // no document: the error is shown
        w->menu().mniProperties->trigger();
        QCOMPARE(watcher.messages().size(), 1);
        QCOMPARE(watcher.dialogCount(), 1);
    }

    // Internet options: a bad proxy is refused with a message and nothing
    // lost; accepted values are kept in the store and the proxy applies at once.
    void internetOptions()
    {
        auto w = window();
        open(*w, m_files.write("options.html", "Options"));
        UserStore &store = UserStore::user();
        store.writeString(StoreKeys::TypedUrls, "url1", "http://typed.example/");
        QVERIFY(HistoryStore::user().recordVisit("http://visited.example/", "Visited"));
        ModalWatcher watcher;
        bool stayedOpen = false;
        QString refusal;
        watcher.setDialogHandler([&](QWidget *modal) {
            auto *dialog = qobject_cast<InternetOptionsDialog *>(modal);
            if (!dialog)
                return static_cast<QDialog *>(modal)->reject();
            dialog->startPageEdit()->setText("http://start.example/");
            dialog->searchPageEdit()->setText("http://search.example/");
            dialog->navigatingSoundBox()->setChecked(false);
            QVERIFY(!dialog->restoreLastPagesBox()->isChecked()); // off by default
            dialog->restoreLastPagesBox()->setChecked(true);
            dialog->proxyEdit()->setText("no proxy here:x");
            // The refusal is a message box over the dialog.
            QTimer::singleShot(100, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    refusal = box->text();
                    box->done(QMessageBox::Ok);
                }
            });
            dialog->accept();
            stayedOpen = dialog->isVisible();
            dialog->proxyEdit()->setText("127.0.0.1:3128");
            dialog->clearTypedButton()->click();
            dialog->clearHistoryButton()->click();
            dialog->clearCacheButton()->click();
            dialog->accept();
        });
        w->menu().mniInternetOptions->trigger();
        QVERIFY(stayedOpen);
        QVERIFY2(refusal.contains("no proxy here:x"), qPrintable(refusal));
        QCOMPARE(store.readString(StoreKeys::Main, StoreKeys::StartPage), QStringLiteral("http://start.example/"));
        QCOMPARE(BrowserUtilities::StartPage(), QStringLiteral("http://start.example/"));
        QCOMPARE(store.readString(StoreKeys::Main, StoreKeys::SearchPage), QStringLiteral("http://search.example/"));
        QCOMPARE(store.readString(StoreKeys::InternetSettings, StoreKeys::ProxyServer),
                 QStringLiteral("127.0.0.1:3128"));
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(QNetworkProxy::applicationProxy().port(), 3128);
        QVERIFY(store.hasKey(StoreKeys::NavigatingSound + "/" + StoreKeys::SavedSound));
        QCOMPARE(store.readString(StoreKeys::Main, StoreKeys::RestorePagesAtStart), QStringLiteral("1"));
        QVERIFY(!store.hasKey(StoreKeys::TypedUrls));
        QCOMPARE(HistoryStore::user().visitCount(), 0);

        // Cancelled: the store keeps what it had; the sound comes back on.
        watcher.setDialogHandler([](QWidget *modal) {
            auto *dialog = qobject_cast<InternetOptionsDialog *>(modal);
            QVERIFY(dialog && !dialog->navigatingSoundBox()->isChecked());
            QVERIFY(dialog->restoreLastPagesBox()->isChecked());
            dialog->startPageEdit()->setText("http://other.example/");
            dialog->reject();
        });
        w->menu().mniInternetOptions->trigger();
        QCOMPARE(store.readString(StoreKeys::Main, StoreKeys::StartPage), QStringLiteral("http://start.example/"));

        // The kept proxy holds again in the next window.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        store.writeString(StoreKeys::Main, StoreKeys::StartPage, StoreKeys::DefaultStartPage);
        store.deleteValue(StoreKeys::Main, StoreKeys::RestorePagesAtStart);
        w.reset();
        w = window();
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QStringLiteral("127.0.0.1"));
        store.deleteValue(StoreKeys::InternetSettings, StoreKeys::ProxyServer);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
};

TAVEX_TEST_MAIN(TestPageCommands)
#include "tst_pagecommands.moc"
