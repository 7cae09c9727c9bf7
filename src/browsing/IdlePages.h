#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QWebEnginePage>

class Pages;
class PermissionRequests;
class TBrowserHost;
class UserStore;

// How long hidden pages are left alone and how many stay loaded.
struct IdlePagesOptions
{
    int liveHiddenPages = 4; // hidden pages kept loaded
    int idleMs = 30000;      // after being hidden, before a page is frozen or discarded
    qint64 memoryBudget = 0; // bytes for the whole program; 0 for none
};

// Hidden pages left alone for a while stop costing what a page in front
// costs. Some time after a page was last shown (30 s unless told otherwise)
// it is frozen: its scripts and timers stop, it keeps its memory and comes
// back at once. Beyond a number of hidden pages kept loaded (4 unless told
// otherwise), the least recently shown are discarded instead: the engine
// lets go of the document and its renderer and keeps the address, title and
// back/forward list; shown again, the page loads again where it was, with
// its scroll position and the form input the engine keeps. With a memory
// budget, while the whole program (this process and the engine's) holds more
// than that, idle hidden pages are discarded even below the number, least
// recently shown first, one at a time.
//
// Never touched: the page in front, a page still loading, one whose renderer
// is gone, one playing sound or video, one with a dialog, a permission
// request or a download open, one holding typed form input not yet sent,
// and one showing what a form sent (it could not be loaded again without
// sending the form again).
class IdlePages : public QObject
{
    Q_OBJECT

public:
    using Options = IdlePagesOptions;

    // What a page is kept loaded for; None when it may be frozen or discarded.
    enum class Keep {
        None,
        Active,
        Loading,
        NoRenderer,
        Sound,
        Media,
        Dialog,
        PermissionRequest,
        Download,
        TypedInput,
        SentForm,
    };
    Q_ENUM(Keep)

    // permissions: where the pages' waiting requests are; may be null.
    IdlePages(Pages &pages, PermissionRequests *permissions, const Options &options = {}, QObject *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(const Options &options);
    // The number and the budget as the user chose them in the per-user
    // store; a value that is missing or no number leaves the default.
    static Options optionsFromStore(const UserStore &store, Options options = {});

    // Looks after this page from now on.
    void attach(TBrowserHost *engine);
    // The page is likely to be shown soon (the pointer rests on its tab): a
    // discarded page starts loading again now, still hidden, so that it is
    // there sooner when selected; until shown, the script dialogs it opens
    // are answered unseen. It is left loaded for as long as a page
    // just hidden, without taking the place of a page shown since; left
    // alone, it goes again in its turn among the least recently shown.
    void wake(TBrowserHost *engine);

    // Why this page is kept loaded now, as far as the program can tell at
    // once; the page's documents are asked about typed input and media only
    // before a change.
    Keep keptFor(const TBrowserHost *engine) const;
    // The last answer the page's documents gave (Media, TypedInput), or None.
    Keep lastAnswer(const TBrowserHost *engine) const;

signals:
    void pageFrozen(TBrowserHost *engine);
    void pageDiscarded(TBrowserHost *engine);

private:
    struct Entry
    {
        qint64 hiddenAt = 0; // on m_clock; when the page was last in view
        qint64 wokenAt = -1; // when it was last woken while hidden
        bool asking = false;
        qint64 askedAt = 0;
        Keep answer = Keep::None;
    };
    enum class Change { Freeze, Discard };

    void hidden(TBrowserHost *engine);
    void stateChanged(TBrowserHost *engine, QWebEnginePage::LifecycleState state);
    void round();
    void scheduleIn(qint64 ms);
    void change(TBrowserHost *engine, Change change);
    void apply(TBrowserHost *engine, Change change);
    bool overBudget() const;

    Pages &m_pages;
    PermissionRequests *m_permissions;
    Options m_options;
    QHash<const TBrowserHost *, Entry> m_entries;
    QElapsedTimer m_clock;
    QTimer m_timer;
};
