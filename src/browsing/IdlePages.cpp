#include "IdlePages.h"

#include "PageActivityProbe.h"
#include "Pages.h"
#include "PermissionRequests.h"
#include "host/BrowserHost.h"
#include "host/ProfileDownloads.h"
#include "platform/HeapTrim.h"
#include "platform/ProcessMemory.h"
#include "platform/UserStore.h"

#include <QDialog>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {
using State = QWebEnginePage::LifecycleState;

// A page that has not answered by then (busy, or its renderer hung) is asked again.
constexpr qint64 kAnswerPatienceMs = 5000;
// A page kept for a while (playing, a dialog, typed input) is looked at again
// this often, and so is the memory while there is a budget.
constexpr qint64 kRecheckMs = 10000;

bool hasOpenDialog(const TBrowserHost *engine)
{
    if (engine->InScriptDialog())
        return true;
    const QList<QDialog *> dialogs = engine->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) { return dialog->isVisible(); });
}

bool hasOpenDownload(const QWebEnginePage *page)
{
    const QList<Download *> &downloads = ProfileDownloads::instance().downloads();
    return std::any_of(downloads.begin(), downloads.end(), [page](const Download *download) {
        return download->isUnfinished() && download->page() == page;
    });
}
} // namespace

IdlePages::IdlePages(Pages &pages, PermissionRequests *permissions, const Options &options, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_permissions(permissions)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IdlePages::round);
    setOptions(options);
}

void IdlePages::setOptions(const Options &options)
{
    m_options = options;
    m_options.liveHiddenPages = std::clamp(options.liveHiddenPages, 0, StoreKeys::MostLiveHiddenPages);
    m_options.idleMs = std::max(0, options.idleMs);
    m_options.memoryBudget = std::max<qint64>(0, options.memoryBudget);
    m_timer.stop();
    if (!m_entries.isEmpty())
        scheduleIn(0);
}

IdlePages::Options IdlePages::optionsFromStore(const UserStore &store, Options options)
{
    bool ok = false;
    const int live = store.readString(StoreKeys::Main, StoreKeys::LiveHiddenPages).trimmed().toInt(&ok);
    if (ok && live >= 0)
        options.liveHiddenPages = std::min(live, StoreKeys::MostLiveHiddenPages);
    const qint64 mib = store.readString(StoreKeys::Main, StoreKeys::MemoryBudget).trimmed().toLongLong(&ok);
    if (ok && mib >= 0 && mib <= StoreKeys::MostMemoryBudgetMiB)
        options.memoryBudget = mib * 1024 * 1024;
    return options;
}

void IdlePages::attach(TBrowserHost *engine)
{
    QWebEnginePage *page = engine->page();
    PageActivityProbe::install(page);
    m_entries.insert(engine, Entry{m_clock.elapsed()});
    scheduleIn(m_options.idleMs); // a page opened behind the others is hidden from the start
    connect(page, &QWebEnginePage::visibleChanged, this, [this, engine](bool visible) {
        if (!visible)
            hidden(engine);
        else
            engine->SetQuietDialogs(false);
    });
    connect(page, &QWebEnginePage::lifecycleStateChanged, this,
            [this, engine](State state) { stateChanged(engine, state); });
    // The page goes with its engine; a closed page's engine has been
    // disconnected from everyone by then, its page has not.
    connect(page, &QObject::destroyed, this, [this, engine] { m_entries.remove(engine); });
}

void IdlePages::wake(TBrowserHost *engine)
{
    auto entry = m_entries.find(engine);
    if (entry == m_entries.end() || m_pages.Closing() || engine->page()->lifecycleState() != State::Discarded)
        return;
    entry->wokenAt = m_clock.elapsed();
    entry->answer = Keep::None;
    // Pointing at a tab is no choice of its page: a box the page opens as it
    // loads must not come over the page in front.
    engine->SetQuietDialogs(true);
    engine->page()->setLifecycleState(State::Active);
    scheduleIn(m_options.idleMs);
}

void IdlePages::hidden(TBrowserHost *engine)
{
    auto entry = m_entries.find(engine);
    if (entry == m_entries.end())
        return;
    entry->hiddenAt = m_clock.elapsed();
    entry->answer = Keep::None;
    scheduleIn(m_options.idleMs);
}

void IdlePages::stateChanged(TBrowserHost *engine, State state)
{
    if (!m_entries.contains(engine))
        return;
    if (TMyBrowser *record = m_pages.PageOfEngine(engine); record && record->Discarded != (state == State::Discarded)) {
        record->Discarded = state == State::Discarded;
        m_pages.RepaintTabs();
    }
    if (state == State::Frozen)
        emit pageFrozen(engine);
    if (state == State::Discarded) {
        // What the engine held for the page goes back to the system once it has let go.
        HeapTrim::soon();
        emit pageDiscarded(engine);
    }
}

IdlePages::Keep IdlePages::keptFor(const TBrowserHost *engine) const
{
    const TMyBrowser *record = m_pages.PageOfEngine(engine);
    const QWebEnginePage *page = engine->page();
    if (!record || engine == m_pages.ActiveEngine() || page->isVisible())
        return Keep::Active;
    if (engine->Busy())
        return Keep::Loading;
    if (!record->Trouble.isEmpty())
        return Keep::NoRenderer;
    if (page->recentlyAudible())
        return Keep::Sound;
    if (hasOpenDialog(engine))
        return Keep::Dialog;
    if (m_permissions && m_permissions->barFor(engine))
        return Keep::PermissionRequest;
    if (hasOpenDownload(page))
        return Keep::Download;
    if (engine->DocumentSentByForm())
        return Keep::SentForm;
    return Keep::None;
}

IdlePages::Keep IdlePages::lastAnswer(const TBrowserHost *engine) const
{
    return m_entries.value(engine).answer;
}

void IdlePages::scheduleIn(qint64 ms)
{
    ms = std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max());
    if (!m_timer.isActive() || m_timer.remainingTime() > ms)
        m_timer.start(int(ms));
}

void IdlePages::round()
{
    if (m_pages.Closing())
        return;
    struct Hidden
    {
        TBrowserHost *engine;
        qint64 hiddenAt;
        qint64 leftSince; // hidden, or woken since
    };
    const qint64 now = m_clock.elapsed();
    std::vector<Hidden> live; // hidden and still loaded
    // A page woken for a click that has not come yet holds no place among
    // those kept: it does not push out a page shown since.
    int waiting = 0;
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        TBrowserHost *engine = m_pages.PageAt(i)->Engine;
        const auto entry = m_entries.constFind(engine);
        if (entry == m_entries.cend() || engine->page()->lifecycleState() == State::Discarded ||
            keptFor(engine) == Keep::Active)
            continue;
        const qint64 leftSince = std::max(entry->hiddenAt, entry->wokenAt);
        if (leftSince > entry->hiddenAt && now - leftSince < m_options.idleMs)
            ++waiting;
        live.push_back({engine, entry->hiddenAt, leftSince});
    }
    // Nothing to look after until a page is hidden again.
    if (live.empty())
        return;
    std::stable_sort(live.begin(), live.end(),
                     [](const Hidden &a, const Hidden &b) { return a.hiddenAt < b.hiddenAt; });

    int loaded = int(live.size()) - waiting;
    bool budgetAsked = false;
    // The next round comes when the next page has been idle long enough, or
    // when one kept for now should be looked at again; none while every
    // hidden page is where it should be.
    qint64 next = m_options.memoryBudget > 0 ? kRecheckMs : -1;
    const auto roundIn = [&next](qint64 ms) { next = next < 0 ? ms : std::min(next, ms); };
    for (const Hidden &page : live) {
        const qint64 idleFor = now - page.leftSince;
        if (idleFor < m_options.idleMs) {
            roundIn(m_options.idleMs - idleFor);
            continue;
        }
        if (keptFor(page.engine) != Keep::None) {
            roundIn(kRecheckMs);
            continue;
        }
        // A page that said a moment ago it is in use (typed input, media)
        // is passed over, so the next one goes in its place.
        const Entry &entry = m_entries[page.engine];
        if (entry.answer != Keep::None && now - entry.askedAt < kRecheckMs) {
            roundIn(kRecheckMs - (now - entry.askedAt));
            continue;
        }
        bool discard = loaded > m_options.liveHiddenPages;
        // Over the budget, one page at a time: what a discard gives back
        // shows only once the engine has let go.
        if (!discard && !budgetAsked && m_options.memoryBudget > 0) {
            budgetAsked = true;
            discard = overBudget();
        }
        if (discard) {
            --loaded;
            change(page.engine, Change::Discard);
        } else if (page.engine->page()->lifecycleState() == State::Active) {
            change(page.engine, Change::Freeze);
        } else {
            continue;
        }
        // Asked first: a page that says it is in use, or does not answer,
        // is looked at again.
        roundIn(kRecheckMs);
    }
    if (next >= 0)
        scheduleIn(next);
}

bool IdlePages::overBudget() const
{
    const qint64 held = ProcessMemory::programPss();
    return held > 0 && held > m_options.memoryBudget;
}

void IdlePages::change(TBrowserHost *engine, Change change)
{
    Entry &entry = m_entries[engine];
    // A frozen page has run nothing since it was asked, and no one can type
    // into a hidden page: the answer that let it freeze still holds.
    if (engine->page()->lifecycleState() == State::Frozen) {
        apply(engine, change);
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (entry.asking && now - entry.askedAt < kAnswerPatienceMs)
        return;
    entry.asking = true;
    entry.askedAt = now;
    const qint64 hiddenAt = entry.hiddenAt;
    QPointer<TBrowserHost> alive(engine);
    PageActivityProbe::ask(
        engine->page(), this, [this, alive, engine, change, hiddenAt](const PageActivityProbe::Activity &activity) {
            const auto entry = m_entries.find(engine);
            if (!alive || entry == m_entries.end())
                return;
            entry->asking = false;
            entry->answer = activity.mediaPlaying ? Keep::Media : activity.typedUnsent ? Keep::TypedInput : Keep::None;
            // The page that was to go stays: another one goes now instead.
            if (entry->answer != Keep::None && change == Change::Discard)
                scheduleIn(0);
            // Shown again, or something else came up, while it answered.
            if (entry->answer == Keep::None && entry->hiddenAt == hiddenAt && keptFor(engine) == Keep::None)
                apply(engine, change);
        });
}

void IdlePages::apply(TBrowserHost *engine, Change change)
{
    engine->page()->setLifecycleState(change == Change::Freeze ? State::Frozen : State::Discarded);
}
