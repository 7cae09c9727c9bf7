#include "SessionKeeper.h"

#include "EngineEvents.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "host/EngineError.h"
#include "host/PageHistory.h"
#include "platform/Messages.h"
#include "platform/SessionWriter.h"
#include "platform/SetAside.h"
#include "platform/UserStore.h"
#include "widgets/NoticeBar.h"
#include "widgets/PageCover.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPushButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

SessionKeeper::SessionKeeper(Pages &pages, NoticeArea *notices, QObject *parent)
    : QObject(parent)
    , m_pages(pages)
    , m_notices(notices)
    , m_path(SessionFile::defaultPath())
    , m_writer(new SessionWriter(m_path, this))
{
    connect(m_writer, &SessionWriter::finished, this, &SessionKeeper::written);
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kWriteDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] { write(true); });
}

SessionKeeper::~SessionKeeper() = default;

bool SessionKeeper::takeOver()
{
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Only a lock whose program is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    return true;
}

bool SessionKeeper::start(const std::function<bool()> &openAfter)
{
    if (!takeOver()) {
        openAfter();
        return false;
    }
    m_keeping = true;
    // The last start ended while it opened these pages: whatever in them
    // ended it would end this one too.
    if (QFileInfo::exists(restoringMarker()) && !setAsideUnsound(tr("the last start ended while it opened them"))) {
        // Still marked, so no later start opens them either.
        m_keeping = false;
        openAfter();
        return false;
    }
    const SessionFile::ReadResult read = SessionFile::read(m_path);
    switch (read.status) {
    case SessionFile::ReadStatus::Missing:
        break;
    case SessionFile::ReadStatus::Unopenable:
        m_keeping = false;
        tell(tr("The pages of the last run in %1 cannot be opened (%2); the file was left as it is and this run's "
                "pages are not kept.")
                 .arg(m_path, read.problem));
        break;
    case SessionFile::ReadStatus::Damaged: {
        const QString aside = setAside(m_path);
        if (aside.isEmpty()) {
            m_keeping = false;
            tell(tr("The pages of the last run in %1 could not be read (%2) nor moved aside; the file was left as it "
                    "is and this run's pages are not kept.")
                     .arg(m_path, read.problem));
        } else {
            tell(tr("The pages of the last run could not be read (%1). The file was kept as %2.")
                     .arg(read.problem, aside));
        }
        break;
    }
    case SessionFile::ReadStatus::Read: {
        const bool unclean = read.session.running;
        const bool asked =
            UserStore::user().readString(StoreKeys::Main, StoreKeys::RestorePagesAtStart) == QLatin1String("1");
        if (!unclean && !asked)
            break;
        Session session = read.session;
        // A list the engine would not read whole never reaches it; the file
        // that held it is kept aside, and its pages come back without it.
        if (const QString damaged = PageHistory::dropDamaged(session); !damaged.isEmpty())
            setAsideUnsound(damaged);
        // Marked while the engine reads the lists: should one of them end
        // the program, the next start sets this file aside instead.
        QFile marker(restoringMarker());
        marker.open(QIODevice::WriteOnly);
        marker.close();
        const bool restored = restore(session, openAfter, unclean);
        marker.remove();
        if (restored) {
            if (unclean)
                offerUndo(int(m_restored.size()));
            return true;
        }
        break;
    }
    }
    openAfter();
    return false;
}

bool SessionKeeper::restore(const Session &session, const std::function<bool()> &openAfter, bool afterStop)
{
    int active = -1;
    // The window's first page may take the first restored page. It is
    // shown already, and a page shown loads what it is given at once: it is
    // held from before, and let go again if it stays a page of this run.
    TBrowserHost *first = m_pages.PageAt(0)->Engine;
    bool firstTaken = false;
    if (afterStop)
        first->HoldUnloaded();
    for (int i = 0; i < session.pages.size(); ++i) {
        const SessionPage &saved = session.pages.at(i);
        const int index = m_pages.RestorePage(saved);
        TBrowserHost *engine = m_pages.PageAt(index)->Engine;
        firstTaken |= engine == first;
        // What the file holds is this page's list until the engine reports otherwise.
        m_histories.insert(engine, {saved.history, false});
        m_restored.append(engine);
        // After the program stopped, no restored page runs before the user
        // chooses it: the one in front may be what stopped it. A page that
        // came back without its list was only on its way to its address,
        // which the hold drops: it is sent there again when let go.
        if (afterStop) {
            if (engine->page()->history()->count() == 0 && !saved.address.isEmpty()) {
                m_heldAddresses.insert(engine, saved.address);
                connect(engine, &QObject::destroyed, this, [this, engine] { m_heldAddresses.remove(engine); });
            }
            engine->HoldUnloaded(m_heldAddresses.value(engine));
        }
        if (i <= session.activePage)
            active = index;
    }
    if (!firstTaken)
        first->ReleaseHeld();
    if (m_restored.isEmpty())
        return false;
    // What the command line names comes after the restored pages.
    m_pages.SelectTab(m_pages.PageCount() - 1);
    if (!openAfter())
        m_pages.SelectTab(active);
    m_pages.ActivatePage();
    // Only the page in front loads now; the others wait unloaded, as idle
    // pages do, until they are first selected. A long session would
    // otherwise start every page's renderer at once. A page that came back
    // without its list (left out for its size, or damaged) is only on its
    // way to its address, which unloading now would lose: it loads.
    for (const QPointer<TBrowserHost> &engine : std::as_const(m_restored)) {
        if (!engine)
            continue;
        if (engine != m_pages.ActiveEngine()) {
            engine->ReleaseHeld(); // hidden: it loads when first shown
            if (engine->page()->history()->count() > 0)
                engine->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
            else
                letGo(engine);
        } else if (engine->HeldUnloaded()) {
            coverStoppedPage(engine);
        }
    }
    return true;
}

void SessionKeeper::coverStoppedPage(TBrowserHost *engine)
{
    const TMyBrowser *record = m_pages.PageOfEngine(engine);
    QString name = record && !record->Title.isEmpty() ? record->Title : engine->LocationURL();
    name = EngineEvents::ShortTitle(name, kMostNameShown);
    auto *cover = new PageCover(tr("This page was open when Browser Tavex stopped"),
                                tr("\"%1\" was not loaded again, in case it is what stopped the program. "
                                   "Load it when you choose.")
                                    .arg(name),
                                engine);
    cover->setObjectName(QStringLiteral("StoppedPageCover"));
    QPointer<PageCover> guard(cover);
    const auto remove = [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater(); // the click may come from its own button
        }
    };
    connect(cover->addButton(tr("&Load the page")), &QPushButton::clicked, engine, [this, engine, remove] {
        remove();
        letGo(engine);
    });
    // Sent elsewhere, the page loads what it was sent to.
    connect(engine, &TWebBrowser::BeforeNavigate2, cover, [engine, remove] {
        remove();
        QMetaObject::invokeMethod(engine, &TWebBrowser::ReleaseHeld, Qt::QueuedConnection);
    });
}

void SessionKeeper::letGo(TBrowserHost *engine)
{
    engine->ReleaseHeld();
    const QString address = m_heldAddresses.take(engine);
    if (address.isEmpty())
        return;
    // Let go while hidden, the page is still discarded, and would take the
    // address without loading it.
    engine->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    try {
        engine->Navigate(address);
    } catch (const EngineError &e) {
        qWarning().noquote() << "A saved page stays blank:" << e.what();
    }
}

QString SessionKeeper::restoringMarker() const
{
    return m_path + QStringLiteral(".restoring");
}

bool SessionKeeper::setAsideUnsound(const QString &why)
{
    qWarning().noquote() << "The session file" << m_path << "is not sound:" << why;
    const QString aside = QFileInfo::exists(m_path) ? setAside(m_path) : QString();
    if (aside.isEmpty() && QFileInfo::exists(m_path)) {
        tell(tr("The pages of the last run could not all be read (%1), and the file %2 could not be moved aside.")
                 .arg(why, m_path));
        return false;
    }
    QFile::remove(restoringMarker());
    if (!aside.isEmpty())
        tell(tr("The pages of the last run could not all be read (%1). The file was kept as %2.").arg(why, aside));
    return true;
}

void SessionKeeper::offerUndo(int restoredCount)
{
    auto *bar = new NoticeBar(
        restoredCount == 1
            ? tr("Browser Tavex did not close normally last time: its page was opened again.")
            : tr("Browser Tavex did not close normally last time: its %1 pages were opened again.").arg(restoredCount));
    QPushButton *undo = bar->addButton(tr("Undo"));
    connect(undo, &QPushButton::clicked, this,
            [this] { Messages::runGuarded(m_notices->window(), [this] { undoRestore(); }); });
    m_notices->add(bar);
}

void SessionKeeper::undoRestore()
{
    QList<TBrowserHost *> restored;
    for (const QPointer<TBrowserHost> &engine : std::as_const(m_restored))
        if (engine && m_pages.PageOfEngine(engine))
            restored.append(engine);
    m_restored.clear();
    const bool othersOpen = restored.size() < m_pages.PageCount();
    // With nothing else open, the window starts over as after a normal end.
    if (!othersOpen)
        m_pages.NewPage();
    for (TBrowserHost *engine : std::as_const(restored))
        if (m_pages.PageOfEngine(engine))
            m_pages.ClosePage(engine->Tag());
    if (!othersOpen)
        m_pages.ActiveEngine()->GoHome();
    m_pages.ActivatePage();
}

void SessionKeeper::attach(TBrowserHost *engine)
{
    // A new engine may sit where a closed one was: nothing kept is its.
    m_histories.insert(engine, {});
    const auto changed = [this, engine] {
        m_histories[engine].stale = true;
        pagesChanged();
    };
    connect(engine, &QWebEngineView::urlChanged, this, changed);
    connect(engine, &QWebEngineView::titleChanged, this, changed);
    connect(engine, &QWebEngineView::loadFinished, this, changed);
}

void SessionKeeper::pagesChanged()
{
    // Started by the first change, not put off by later ones: a page that
    // changes all the time is still written about once a second.
    if (m_keeping && !m_finished && !m_writeTimer.isActive())
        m_writeTimer.start();
}

Session SessionKeeper::current()
{
    Session session;
    QHash<const TBrowserHost *, KeptHistory> kept;
    const int count = m_pages.PageCount();
    session.pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TMyBrowser *record = m_pages.PageAt(i);
        const TBrowserHost *engine = record->Engine;
        KeptHistory history = m_histories.value(engine);
        if (history.stale)
            history = {SessionFile::packHistory(PageHistory::save(engine, SessionFile::kMaxPageHistory)), false};
        SessionPage page;
        page.address = engine->LocationURL();
        page.location = record->Location;
        page.title = record->Title;
        page.history = history.packed;
        page.hiddenFromCloseAll = record->ExcludedFromCloseAll;
        session.pages.append(std::move(page));
        kept.insert(engine, std::move(history));
    }
    // Closed pages' lists go.
    m_histories = std::move(kept);
    session.activePage = qBound(0, m_pages.ActiveTabIndex(), qMax(0, count - 1));
    return SessionFile::fitted(std::move(session));
}

void SessionKeeper::write(bool running)
{
    if (!m_keeping)
        return;
    Session session = current();
    session.running = running;
    // The disk is waited for on the writer's thread.
    m_writer->write(SessionFile::encode(session));
}

void SessionKeeper::written(bool ok, const QString &why)
{
    if (ok) {
        m_writeFailureTold = false;
        emit saved();
        return;
    }
    qWarning().noquote() << "The open pages were not saved to" << m_path << ":" << why;
    // Once until a write succeeds again, not at every change.
    if (!m_writeFailureTold) {
        m_writeFailureTold = true;
        tell(tr("The open pages could not be saved to %1 (%2); they may not be opened again after a crash.")
                 .arg(m_path, why));
    }
}

void SessionKeeper::finish()
{
    if (m_finished)
        return;
    m_writeTimer.stop();
    write(false);
    m_writer->flush();
    m_finished = true;
    m_lock.reset();
}

void SessionKeeper::tell(const QString &text)
{
    m_notices->add(new NoticeBar(text));
}
