// bench-snapshot capture PPM: a real page drawn by the engine at 1920x1080,
//   kept as a binary PPM (the pixels the JPEG benchmark encodes).
// bench-snapshot f12 [ROUNDS]: the whole Save Snapshot command, from the
//   command to the file on disk, on a 1280x1024 page area set by its preset;
//   prints the median and the fastest in milliseconds.
// Both write nothing of the user's: every folder is a temporary one.
#include "app/MainWindow.h"
#include "app/PageAreaPresets.h"
#include "app/PageList.h"
#include "browsing/PageCapture.h"
#include "browsing/Snapshot.h"
#include "host/BrowserHost.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A page like many: headings, text, a table, coloured boxes and a gradient.
QString pageHtml()
{
    // Builds one fixed page: a gradient header, twelve coloured boxes, a table of 6 rows by 8
    // cells and thirty sections of pangram text.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><title>Bench page</title><style>"
                                  "body { font-family: sans-serif; margin: 16px; } .box { display: inline-block; "
                                  "width: 180px; height: 90px; margin: 6px; border-radius: 8px; } "
                                  "header { height: 120px; background: linear-gradient(90deg, #1a4d8f, #f0a030); "
                                  "color: white; font-size: 40px; padding: 20px; } td { border: 1px solid #999; "
                                  "padding: 4px; }</style></head><body><header>Bench page</header>");
    // Hues step by 30 degrees, so the twelve boxes run from 0 to 330 around the colour wheel.
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("<div class='box' style='background: hsl(%1, 70%, 55%)'></div>").arg(i * 30);
    html += QStringLiteral("<table>");
    for (int r = 0; r < 6; ++r) {
        html += QStringLiteral("<tr>");
        // Each cell is labelled row.column, so row 2, column 5 reads "cell 2.5".
        for (int c = 0; c < 8; ++c)
            html += QStringLiteral("<td>cell %1.%2</td>").arg(r).arg(c);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    for (int p = 0; p < 30; ++p)
        html += QStringLiteral("<h2>Section %1</h2><p>The quick brown fox jumps over the lazy dog. Pack my box "
                               "with five dozen liquor jugs. How vexingly quick daft zebras jump. Sphinx of black "
                               "quartz, judge my vow.</p>")
                    .arg(p);
    return html + QStringLiteral("</body></html>");
}

// The page goes into the temporary folder, and its path is returned whether or not the open
// succeeded.
QString writePage(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(pageHtml().toUtf8());
    return path;
}

bool loadAndWait(TWebBrowser &engine, const QString &path)
{
    // The spy exists before Navigate is called, so a DownloadComplete sent during the call is
    // still counted; with none within 30 s the result is false.
    QSignalSpy done(&engine, &TWebBrowser::DownloadComplete);
    engine.Navigate(path);
    return done.wait(30000);
}

int capture(const QString &out, const QTemporaryDir &dir)
{
    TBrowserHost engine;
    engine.resize(1920, 1080);
    engine.show();
    if (!loadAndWait(engine, writePage(dir)))
        return 1;
    // RGB888 holds three bytes per pixel in R, G, B order, the layout of a binary PPM's pixels,
    // and the size check refuses any capture that is not exactly 1920x1080.
    const QImage image = PageCapture::visibleArea(&engine).image.convertToFormat(QImage::Format_RGB888);
    if (image.size() != QSize(1920, 1080))
        return 1;
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Header "P6\n1920 1080\n255\n": the binary PPM with maxval 255 that the JPEG benchmark reads.
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1());
    // Rows are written one by one with width*3 bytes each, leaving out any padding at the end of a
    // scanline.
    for (int y = 0; y < image.height(); ++y)
        file.write(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 3);
    // Write failures are not checked per row; the file's error state after all rows decides the
    // exit code.
    return file.error() == QFile::NoError ? 0 : 1;
}

int f12(int rounds, const QTemporaryDir &dir)
{
    MainWindow window;
    window.show();
    // Waiting for the startup home handling first keeps its load from running into the bench
    // page's load.
    if (!QTest::qWaitFor([&] { return window.startupHomeHandled(); }, 30000))
        return 1;
    TBrowserHost *engine = window.pages().ActiveEngine();
    if (!loadAndWait(*engine, writePage(dir)))
        return 1;
    // The preset is found by its menu text; if none matches, the width wait below fails after 10 s
    // and the run returns 1.
    for (QAction *item : window.presets().mnuResolution()->actions())
        if (item->text() == QLatin1String("1280x1024"))
            item->trigger();
    if (!QTest::qWaitFor([&] { return engine->width() == 1280; }, 10000))
        return 1;
    const QString out = dir.filePath(QStringLiteral("shot.jpg"));
    window.snapshot().saveSnapshotTo(out); // warm-up
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // Removing the file each round makes every timed save create it anew.
        QFile::remove(out);
        QElapsedTimer timer;
        timer.start();
        if (!window.snapshot().saveSnapshotTo(out))
            return 1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A short pause between rounds lets the event loop handle what each save left queued.
        QTest::qWait(20);
    }
    std::sort(times.begin(), times.end());
    // The median is element size/2, so 20 rounds give the 11th fastest; the size printed is that
    // of the JPEG read back.
    std::printf("%.1f %.1f %dx%d\n", times[times.size() / 2], times.front(), QImage(out).width(), QImage(out).height());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode != "capture" && mode != "f12") {
        std::fprintf(stderr, "usage: %s capture PPM | f12 [ROUNDS]\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    // Each variable points to a lowercased subfolder, such as xdg_config_home, made before the
    // application starts, so its settings and caches stay in the temporary folder.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"}) {
        const QString folder = dir.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    // This attribute must be set before the QApplication is constructed, as Qt WebEngine requires.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (mode == "capture")
        return argc > 2 ? capture(QString::fromLocal8Bit(argv[2]), dir) : 2;
    // Rounds default to 20; a number below 1, or text atoi reads as 0, becomes 1.
    return f12(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20, dir);
}
