// Time from a keystroke to the list of suggestions, over a history of
// 1,000,000 visits on 20,000 sites and 25 typed addresses. Prints the index's
// build time, then median and worst keystroke per kind of prefix.
#include "platform/HistoryStore.h"
#include "widgets/CompletionModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSites = 20000;
constexpr int kVisits = 1000000;
constexpr int kPagesPerSite = 10;
const char *const kWords[] = {"news", "guide", "shop", "home", "blog", "video", "forum", "wiki", "mail", "photo"};

QString siteName(int site)
{
    // Names spread over the alphabet like real hosts.
    const QByteArray letters = QByteArray::number(site * 2654435761u % 4294967291u, 36);
    return QString::fromLatin1(letters) + QStringLiteral("-site%1.test").arg(site);
}

void report(const char *what, std::vector<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s keystrokes %5zu  median %.3f ms  worst %.3f ms\n", what, ms.size(), ms[ms.size() / 2],
                ms.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    HistoryStore history(dir.filePath(QStringLiteral("history.sqlite")));
    QRandomGenerator random(7);
    QElapsedTimer timer;
    timer.start();
    QList<HistoryStore::Visit> visits;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kVisits; ++i) {
        const int site = int(random.bounded(kSites));
        const int page = int(random.bounded(kPagesPerSite));
        const QString word = QString::fromLatin1(kWords[page]);
        visits.append({QStringLiteral("https://www.%1/%2/%3").arg(siteName(site), word).arg(page),
                       QStringLiteral("%1 %2 page %3").arg(siteName(site), word).arg(page),
                       now.addSecs(-qint64(random.bounded(60 * 60 * 24 * 90)))});
    }
    history.recordVisits(visits);
    std::printf("history written: %d visits in %lld ms\n", kVisits, timer.elapsed());

    QStringList typed;
    for (int i = 0; i < 25; ++i)
        typed << QStringLiteral("http://%1/").arg(siteName(i * 97));
    CompletionModel model(&history);
    model.setTypedUrls([&] { return typed; });
    timer.restart();
    QSignalSpy indexed(&model, &CompletionModel::indexed);
    indexed.wait(600000);
    std::printf("index built off the keystroke's path in %lld ms\n", timer.elapsed());

    const auto time = [&](const QStringList &prefixes) {
        std::vector<double> ms;
        for (const QString &prefix : prefixes) {
            for (int n = 1; n <= prefix.size(); ++n) {
                QElapsedTimer keystroke;
                keystroke.start();
                model.complete(prefix.left(n));
                ms.push_back(double(keystroke.nsecsElapsed()) / 1e6);
            }
        }
        return ms;
    };
    QStringList one, three, host;
    for (char c = 'a'; c <= 'z'; ++c)
        one << QString(QLatin1Char(c));
    for (int i = 0; i < 200; ++i) {
        const QString name = siteName(int(random.bounded(kSites)));
        three << name.left(3);
        host << name;
    }
    std::vector<double> ms = time(one);
    report("one-letter prefixes", ms);
    ms = time(three);
    report("three-letter prefixes", ms);
    ms = time(host);
    report("full-host prefixes", ms);
    std::printf("(every prefix of each text timed as one keystroke)\n");

    // Browsing goes on while the index is in use: the keystroke after new
    // pages were visited takes them in.
    ms.clear();
    double longestEventStep = 0;
    for (int batch = 0; batch < 1000; ++batch) {
        QList<HistoryStore::Visit> fresh;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("new%1-%2.test").arg(batch).arg(i);
            fresh.append(
                {QStringLiteral("https://%1/").arg(name), QStringLiteral("%1 fresh news of the day").arg(name), now});
        }
        history.recordVisits(fresh);
        QElapsedTimer keystroke;
        keystroke.start();
        model.complete(QStringLiteral("ne"));
        ms.push_back(double(keystroke.nsecsElapsed()) / 1e6);
        // Between keystrokes the program answers its events: among them the
        // end of a build of the index afresh, which replaces the old one.
        keystroke.restart();
        QCoreApplication::processEvents();
        longestEventStep = std::max(longestEventStep, double(keystroke.nsecsElapsed()) / 1e6);
    }
    report("after new visits", ms);
    while (model.isBuilding()) {
        QThread::msleep(10);
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents();
        longestEventStep = std::max(longestEventStep, double(step.nsecsElapsed()) / 1e6);
    }
    std::printf("longest step between keystrokes: %.3f ms\n", longestEventStep);
    return 0;
}
