#pragma once

#include "widgets/ScriptDialog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWebEngineView>

class EnginePage;
class QEventLoop;
class QWebEngineNewWindowRequest;

// The engine wrapper: one web engine instance (a QWebEngineView with its own
// page on the browser profile) offering the operations, properties and events
// the rest of the program relies on. Engine calls that fail throw EngineError.
class TWebBrowser : public QWebEngineView
{
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Operations
    void Navigate(const QString &url);
    // url is a string; shell item identifier lists arrive as a byte array.
    void Navigate2(const QVariant &url);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Stop();
    // Runs one of EngineCommand's ids; returns the command's output, if any.
    // OLECMDID_SAVEAS takes the file to write as input (see SavePageAs).
    QVariant ExecWB(int command, int option, const QVariant &input = {});

    enum class PageFormat {
        Complete, // the page's HTML, with its resources in a folder beside it
        Archive,  // one MIME HTML file
    };
    // The format a file name asks for: ".mht" and ".mhtml" are archives.
    static PageFormat pageFormatFor(const QString &path);
    // Saves the page to path; the outcome, failure included, arrives as PageSaved.
    void SavePageAs(const QString &path, PageFormat format);

    // Properties
    QString LocationURL() const;
    QString LocationName() const;
    bool Busy() const { return m_busy; }
    int ReadyState() const;
    // The automation "Visible" flag. It does not hide the control: the page
    // area decides which engine is in front.
    bool Visible() const { return m_visibleFlag; }
    void SetVisible(bool visible) { m_visibleFlag = visible; }
    // The engine's own object, handed back to a page asking for a new window.
    TWebBrowser *Application() { return this; }

    // While set, the page's script dialogs are answered at once, unseen: an
    // alert goes, a confirm or prompt is cancelled. For a page loading
    // behind the others that the user has not chosen, so that no box of its
    // own opens over the page in front. A page its page area keeps behind
    // the one in front has its dialogs answered so too.
    bool QuietDialogs() const { return m_quietDialogs; }
    void SetQuietDialogs(bool quiet) { m_quietDialogs = quiet; }
    // A script dialog of the page's waits for the user's answer, over its view.
    bool InScriptDialog() const { return m_dialogLoop != nullptr; }
    // Answers the dialog under way, if any, with Cancel: the page is closing
    // or going elsewhere.
    void EndScriptDialog();

    // Unloads the page and keeps it unloaded even in front (the engine loads
    // a page again as soon as it is shown), until ReleaseHeld or a
    // navigation: for a page that should not run before the user says so.
    // address: where the page is on its way to when it has no list of its
    // own, answered by LocationURL while it is held.
    void HoldUnloaded(const QString &address = {});
    void ReleaseHeld();
    bool HeldUnloaded() const { return m_held; }
    // After this many dialogs in a run (each opened within kDialogRunGapMs
    // of the last one's answer), the next offers to stop them; a site the
    // user stopped gets its dialogs, its frames' included, answered unseen
    // while the page stays on that site.
    static constexpr int kDialogsBeforeOffer = 3;
    static constexpr int kDialogRunGapMs = 2000;

    // The component tag: the page index, kept current by the tab rebuild.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Turns a typed address or local path into the URL the engine loads.
    static QUrl engineUrl(const QString &text);
    // Whether text names a local file by path ("/…" or "~/…").
    static bool isLocalPath(const QString &text);
    // Whether the engine shows addresses of this scheme itself; every other
    // scheme is the desktop's, and a page's request for one is refused and
    // reported as OtherSchemeRequested.
    static bool engineShows(const QString &scheme);

signals:
    void BeforeNavigate2(TWebBrowser *sender, const QString &url);
    // The page asked for a link the engine does not show ("mailto:", "ssh:"):
    // the engine was told no; whether another program opens it is up to the receiver.
    void OtherSchemeRequested(TWebBrowser *sender, const QUrl &url);
    void NavigateComplete2(TWebBrowser *sender, const QString &url);
    void TitleChange(TWebBrowser *sender, const QString &text);
    void StatusTextChange(TWebBrowser *sender, const QString &text);
    // progress is out of progressMax; a negative progress means finished.
    void ProgressChange(TWebBrowser *sender, int progress, int progressMax);
    // command is EngineCommand::CSC_NAVIGATEFORWARD or CSC_NAVIGATEBACK.
    void CommandStateChange(TWebBrowser *sender, int command, bool enable);
    // A handler that wants the new window's content stores an engine in *target.
    void NewWindow2(TWebBrowser *sender, TWebBrowser **target);
    // The page opened a window by itself, without the user's click or key:
    // it was not opened. url is what it would have shown (may be empty).
    void PopupBlocked(TWebBrowser *sender, const QUrl &url);
    void DownloadBegin(TWebBrowser *sender);
    void DownloadComplete(TWebBrowser *sender);
    // The end of a SavePageAs: reason says why a save failed.
    void PageSaved(TWebBrowser *sender, const QString &path, bool ok, const QString &reason);

protected:
    // The page asks to navigate; false keeps it where it is.
    virtual bool navigationRequested(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    // An uncaught script error on the page.
    virtual void scriptError(const QString &message, int line, const QString &source);
    // False answers the page's script dialogs at once, unseen.
    virtual bool scriptDialogsAllowed() const { return true; }
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class EnginePage;
    TWebBrowser *requestNewWindow();
    void newWindowRequested(QWebEngineNewWindowRequest &request);
    // The engine's own words for a page's "leave this page?" confirm.
    static QString leaveQuestion();
    bool scriptDialog(ScriptDialog::Kind kind, const QUrl &origin, const QString &message, const QString &value,
                      QString *result);
    void watchHistoryAction(QWebEnginePage::WebAction action, int command);

    EnginePage *m_page = nullptr;
    int m_tag = 0;
    bool m_busy = false;
    bool m_visibleFlag = true;
    bool m_quietDialogs = false;
    bool m_held = false;
    QString m_heldAddress;
    // The script dialog under way, and what came before it.
    QEventLoop *m_dialogLoop = nullptr;
    QPointer<ScriptDialog> m_dialog;
    bool m_deleteAfterDialog = false;
    QElapsedTimer m_dialogClock;
    qint64 m_lastDialogAnswered = -1;
    int m_dialogRun = 0;
    QSet<QString> m_silencedSites;
};
