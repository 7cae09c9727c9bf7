#include "HistoryIndex.h"

#include <algorithm>

namespace {

bool isWordStart(const QString &text, int i)
{
    return text.at(i).isLetterOrNumber() && (i == 0 || !text.at(i - 1).isLetterOrNumber());
}

} // namespace

QString HistoryIndex::addressKey(const QString &text)
{
    QStringView key(text);
    key = key.trimmed();
    const qsizetype scheme = key.indexOf(QLatin1String("://"));
    if (scheme > 0 && scheme < 16)
        key = key.mid(scheme + 3);
    if (key.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        key = key.mid(4);
    return key.toString().toLower();
}

bool HistoryIndex::ranksBefore(const Entry &a, const Entry &b)
{
    if (a.visits != b.visits)
        return a.visits > b.visits;
    if (a.lastVisit != b.lastVisit)
        return a.lastVisit > b.lastVisit;
    return a.url < b.url;
}

QStringView HistoryIndex::keyOf(const Ref &ref) const
{
    const Entry &entry = m_entries[size_t(ref.entry)];
    return ref.offset < 0 ? QStringView(entry.addressKey) : QStringView(entry.titleKey).mid(ref.offset);
}

void HistoryIndex::addRefs(int entry, std::vector<Ref> &to) const
{
    const Entry &e = m_entries[size_t(entry)];
    if (!e.addressKey.isEmpty())
        to.push_back({entry, -1});
    for (int i = 0; i < e.titleKey.size(); ++i)
        if (isWordStart(e.titleKey, i))
            to.push_back({entry, i});
}

void HistoryIndex::add(const QList<HistoryStore::VisitedPage> &pages)
{
    std::vector<Ref> added;
    for (const HistoryStore::VisitedPage &page : pages) {
        if (const auto known = m_byUrl.constFind(page.url); known != m_byUrl.cend()) {
            // Its rank changes, not its words: the sorted array stays valid.
            Entry &entry = m_entries[size_t(*known)];
            entry.visits += page.visits;
            if (page.lastVisit >= entry.lastVisit) {
                entry.lastVisit = page.lastVisit;
                entry.title = page.title;
            }
            continue;
        }
        const int index = int(m_entries.size());
        m_entries.push_back(
            {page.url, page.title, page.visits, page.lastVisit, addressKey(page.url), page.title.toLower()});
        m_byUrl.insert(page.url, index);
        addRefs(index, added);
    }
    const auto byKey = [this](const Ref &a, const Ref &b) { return keyOf(a) < keyOf(b); };
    std::sort(added.begin(), added.end(), byKey);
    // The first fill makes the main array. Later additions go to the small
    // one: merging them into the main array would cost its whole size on
    // the keystroke that brought them.
    std::vector<Ref> &into = m_sorted.empty() ? m_sorted : m_fresh;
    const auto middle = into.insert(into.end(), added.begin(), added.end());
    std::inplace_merge(into.begin(), middle, into.end(), byKey);
}

void HistoryIndex::clear()
{
    m_entries.clear();
    m_byUrl.clear();
    m_sorted.clear();
    m_fresh.clear();
    lastVisitId = 0;
}

QList<HistoryIndex::Match> HistoryIndex::find(const QString &typed, int limit) const
{
    QList<Match> best;
    const QString key = addressKey(typed);
    if (key.isEmpty() || limit <= 0)
        return best;
    const auto offer = [&](const Ref &ref) {
        const Entry &entry = m_entries[size_t(ref.entry)];
        if (best.size() == limit && !ranksBefore(entry, *best.constLast().entry))
            return;
        for (Match &m : best) {
            if (m.entry == &entry) {
                m.byAddress |= ref.offset < 0;
                return;
            }
        }
        const auto at =
            std::find_if(best.begin(), best.end(), [&](const Match &m) { return ranksBefore(entry, *m.entry); });
        best.insert(at, {&entry, ref.offset < 0});
        if (best.size() > limit)
            best.removeLast();
    };
    for (const std::vector<Ref> *refs : {&m_sorted, &m_fresh}) {
        auto it = std::lower_bound(refs->begin(), refs->end(), key,
                                   [this](const Ref &ref, const QString &k) { return keyOf(ref) < QStringView(k); });
        for (; it != refs->end() && keyOf(*it).startsWith(key); ++it)
            offer(*it);
    }
    // An address that also matches by a title word keeps its address flag
    // only when that ref was seen; settle it from the address itself.
    for (Match &m : best)
        m.byAddress = m.entry->addressKey.startsWith(key);
    return best;
}
