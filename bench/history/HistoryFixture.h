#pragma once

// A history store of 1,000,000 visits over 90 days on 20,000 sites, shared
// by the benchmarks of the store and of the history panel.
#include "platform/HistoryStore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kVisits = 1'000'000;
constexpr int kSites = 20'000;
constexpr int kDays = 90;

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<HistoryStore> store;
    QDateTime now = QDateTime::currentDateTime();

    Fixture()
    {
        store = std::make_unique<HistoryStore>(dir.filePath("history.sqlite"));
        QRandomGenerator random(42);
        const qint64 span = qint64(kDays) * 24 * 3600 * 1000;
        QList<HistoryStore::Visit> visits;
        visits.reserve(kVisits);
        for (int i = 0; i < kVisits; ++i) {
            const int site = int(random.bounded(kSites));
            visits.append({QStringLiteral("http://site%1.test/page%2").arg(site).arg(random.bounded(50)),
                           QStringLiteral("Page %1 of site %2").arg(i % 50).arg(site),
                           now.addMSecs(-qint64(random.bounded(double(span))))});
        }
        store->recordVisits(visits);
    }
};

} // namespace
