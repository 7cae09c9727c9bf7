// bench-session [ROUNDS]: the session file with 300 open pages, each with a
// back/forward list of 20 entries.
//
// One page's list comes from a real engine that visited 20 pages; the 300
// pages' lists are that one with each page's own addresses in it. Prints the
// file's size and, as median and fastest over ROUNDS (default 30):
//   write       one session write as the program does it after a change:
//               the changed page's list packed, the file encoded, written to
//               a temporary file, synced and renamed over the old one;
//   on the window  the part of it the window's thread does: the list
//               packed and the file's bytes built (the program leaves the
//               file, its sync and the rename to a thread of their own);
//   write all   the same with every page's list packed again (as after a
//               restore, when every page has just loaded).
// Writes nothing of the user's: every folder is a temporary one.
#include "host/PageHistory.h"
#include "platform/SessionFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 300;
constexpr int kEntries = 20;
// In every address of the template list; replaced by each page's own
// number, in each text encoding the engine's list may hold it in.
const QString kMarker = QStringLiteral("s000");

QByteArray withSite(QByteArray list, int page)
{
    const QString site = QStringLiteral("s%1").arg(page, 3, 10, QLatin1Char('0'));
    const auto swap = [&](const QByteArray &from, const QByteArray &to) { list.replace(from, to); };
    swap(kMarker.toUtf8(), site.toUtf8());
    const auto utf16 = [](const QString &text, QSysInfo::Endian order) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes += order == QSysInfo::LittleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1}
                                                     : QByteArray{&hi, 1} + QByteArray{&lo, 1};
        }
        return bytes;
    };
    swap(utf16(kMarker, QSysInfo::LittleEndian), utf16(site, QSysInfo::LittleEndian));
    swap(utf16(kMarker, QSysInfo::BigEndian), utf16(site, QSysInfo::BigEndian));
    return list;
}

// A real engine's list of 20 entries over pages with article-like addresses and titles.
QByteArray templateList(const QString &folder)
{
    QWebEngineView view;
    view.resize(800, 600);
    for (int i = 0; i < kEntries; ++i) {
        const QString name =
            QStringLiteral("%1/news-%2-2026-12-13-a-long-article-name-like-many-sites-use.html").arg(kMarker).arg(i);
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile page(path);
        if (!page.open(QIODevice::WriteOnly))
            return {};
        page.write(QStringLiteral("<title>%1 article %2: a title as long as a news headline</title>"
                                  "<p>Some text of the article.</p>")
                       .arg(kMarker)
                       .arg(i)
                       .toUtf8());
        page.close();
        QSignalSpy done(&view, &QWebEngineView::loadFinished);
        view.load(QUrl(QUrl::fromLocalFile(path).toString() + QStringLiteral("?utm_source=feed&ref=front-page")));
        if (!done.wait(20000))
            return {};
    }
    return view.page()->history()->count() == kEntries ? PageHistory::save(&view, SessionFile::kMaxPageHistory)
                                                       : QByteArray();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "BROWSER_TAVEX_HOME"}) {
        const QString folder = root.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 30;

    const QByteArray list = templateList(root.filePath(QStringLiteral("pages")));
    if (list.isEmpty()) {
        std::fprintf(stderr, "bench-session: the engine did not build a list of %d entries\n", kEntries);
        return 1;
    }
    std::vector<QByteArray> lists;
    Session session;
    for (int i = 0; i < kPages; ++i) {
        lists.push_back(withSite(list, i));
        SessionPage page;
        page.address = QStringLiteral("file:///home/user/s%1/news-19-2026-12-13.html").arg(i, 3, 10, QLatin1Char('0'));
        page.title = QStringLiteral("s%1 article 19: a title as long as a news headline").arg(i);
        page.history = SessionFile::packHistory(lists.back());
        session.pages.append(page);
    }
    session.activePage = kPages / 2;
    session.running = true;

    const QString file = root.filePath(QStringLiteral("session"));
    std::vector<double> one, all, encode;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        session.pages[r % kPages].history = SessionFile::packHistory(lists[size_t(r % kPages)]);
        const QByteArray encoded = SessionFile::encode(session);
        encode.push_back(timer.nsecsElapsed() / 1e6);
        if (!SessionFile::writeEncoded(file, encoded))
            return 1;
        one.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        for (int i = 0; i < kPages; ++i)
            session.pages[i].history = SessionFile::packHistory(lists[size_t(i)]);
        if (!SessionFile::write(file, session))
            return 1;
        all.push_back(timer.nsecsElapsed() / 1e6);
    }
    const SessionFile::ReadResult read = SessionFile::read(file);
    if (read.status != SessionFile::ReadStatus::Read || read.session.pages.size() != kPages)
        return 1;

    std::printf("session: %d pages x %d entries; one engine list %lld bytes, packed %lld\n", kPages, kEntries,
                qlonglong(list.size()), qlonglong(session.pages[0].history.size()));
    std::printf("file size        %10lld bytes (%.2f MiB; goal < 1 MiB)\n", qlonglong(QFileInfo(file).size()),
                QFileInfo(file).size() / 1048576.0);
    std::printf("write            median %7.2f ms, fastest %7.2f ms (goal < 20 ms)\n", median(one),
                *std::min_element(one.begin(), one.end()));
    std::printf("  on the window  median %7.2f ms (packing and encoding; the file, its sync and the rename\n"
                "                 are the writer thread's)\n",
                median(encode));
    std::printf("write all        median %7.2f ms, fastest %7.2f ms\n", median(all),
                *std::min_element(all.begin(), all.end()));
    return 0;
}
