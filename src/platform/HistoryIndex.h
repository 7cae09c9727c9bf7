#pragma once

#include "HistoryStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The visited addresses in memory, searchable by what the user has typed so
// far: an address matches when it starts with the text (both without their
// scheme and a leading "www."), or when a word of its title does. Answers
// come most visited first, then most recently visited.
//
// Lookups are a binary search over a sorted array of every address and
// every title word (and one over the smaller array of those added later), so
// a keystroke costs the number of matches, not the size of the history.
class HistoryIndex
{
public:
    struct Entry
    {
        QString url;
        QString title;
        int visits = 0;
        qint64 lastVisit = 0;
        QString addressKey; // addressKey(url)
        QString titleKey;   // the title in lower case
    };
    struct Match
    {
        const Entry *entry = nullptr;
        bool byAddress = false; // the address itself starts with the text, not only a title word
    };

    // Merges visited pages in: a known address adds up its visits.
    void add(const QList<HistoryStore::VisitedPage> &pages);
    void clear();
    int size() const { return int(m_entries.size()); }
    // How many search keys came in after the first fill; each addition costs
    // this many steps, so the owner builds the index afresh when it grows.
    int addedKeys() const { return int(m_fresh.size()); }
    bool contains(const QString &url) const { return m_byUrl.contains(url); }

    // The best matches for typed text, at most limit of them.
    QList<Match> find(const QString &typed, int limit) const;

    // The form an address and typed text are compared in: lower case,
    // without a "scheme://" and a leading "www.".
    static QString addressKey(const QString &text);
    // Whether a ranks before b.
    static bool ranksBefore(const Entry &a, const Entry &b);

    // The store's newest visit this index holds (kept by the owner).
    qint64 lastVisitId = 0;

private:
    struct Ref
    {
        int entry;
        int offset; // into the title key; -1 for the address key
    };
    QStringView keyOf(const Ref &ref) const;
    void addRefs(int entry, std::vector<Ref> &to) const;

    std::vector<Entry> m_entries;
    QHash<QString, int> m_byUrl;
    std::vector<Ref> m_sorted;
    // Addresses and title words added after the first fill, sorted the
    // same way and searched the same way.
    std::vector<Ref> m_fresh;
};
