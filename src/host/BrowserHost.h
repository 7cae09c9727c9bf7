#pragma once

#include "BrowserHostOptions.h"
#include "WebBrowser.h"

#include <functional>

class HistoryStore;
class QDialog;
class QKeyEvent;

// The browser host control: one engine per page, plus the option sets and
// option groups that shape how the engine downloads, looks and reacts.
// The first page (Browser01) is configured by ConfigureAsFirstPage() and runs
// Loaded(); pages created later keep the constructor's defaults.
// A host given a history store records there every page it finishes loading.
class ResourceBlocker;
class ShellCapture;

class TBrowserHost : public TWebBrowser
{
    Q_OBJECT

public:
    explicit TBrowserHost(QWidget *parent = nullptr, HistoryStore *history = nullptr);
    ~TBrowserHost() override;

    // Where this host records its visits; none for a host that keeps no history.
    HistoryStore *historyStore() const { return m_history; }

    // The values the main window's first page carries over the defaults.
    void ConfigureAsFirstPage();
    // The first page's extra start-up step.
    void Loaded();

    // Navigates to url unless it is empty or blank.
    void NavigateUrl(const QString &url);
    // Navigates to what a shell item identifier list names.
    void NavigateItemIdList(const QByteArray &list);

    TDownloadControlOptions DownloadOptions() const { return m_downloadOptions; }
    void SetDownloadOptions(const TDownloadControlOptions &value);
    TUserInterfaceOptions UserInterfaceOptions() const { return m_userInterfaceOptions; }
    void SetUserInterfaceOptions(const TUserInterfaceOptions &value);
    uint32_t DownloadFlagWord() const { return m_downloadFlags; }
    uint32_t UserInterfaceFlagWord() const { return m_userInterfaceFlags; }

    QString UserAgent;
    QString About() const;
    void SetAbout(const QString &) {}
    QString HelpFile;
    TPrintOptions PrintOptions;
    TRightClickMenu RightClickMenu;
    TRightClickShortCuts RightClickShortCuts;
    TShortCuts ShortCuts;
    TMessagesBoxes MessagesBoxes;
    TDisableErrors DisableErrors;
    TVisualEffects VisualEffects;
    TProxySettings ProxySettings;

    // The page shows what a form sent (a POST): loaded again, it would have
    // to send the data again.
    bool DocumentSentByForm() const;

    // Answers the requests the page makes to open local folders and HTML files.
    ShellCapture *shellCapture() const { return m_shellCapture; }

    // The host's answer to a key typed into the page: true keeps it from the engine.
    bool TranslateAccelerator(const QKeyEvent *event);

    // Events an owner may assign; each replaces or follows the default answer.
    std::function<int(TBrowserHost *sender, int kind, const QPoint &pos)> OnShowContextMenu;
    std::function<bool(TBrowserHost *sender, const QKeyEvent *event)> OnTranslateAccelerator;
    std::function<void(TBrowserHost *sender, const QString &line, const QString &character, const QString &code,
                       const QString &message, const QString &url, bool &continueScript, bool &showDialog)>
        OnScriptError;
    std::function<void(TBrowserHost *sender, int command, bool &cancel)> OnRefresh;
    std::function<void(TBrowserHost *sender)> OnUnload;
    std::function<void(TBrowserHost *sender, QDialog *dialog)> OnShowDialog;

    static QString defaultUserAgent();
    // " from: " and the project's address, ending the default user agent.
    static QString creditSuffix();
    // The component's version as the user's locale writes it ("14.52").
    static QString version();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool navigationRequested(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
    void scriptError(const QString &message, int line, const QString &source) override;
    // MessagesBoxes.DisableAll closes the page's own dialogs too.
    bool scriptDialogsAllowed() const override { return !MessagesBoxes.DisableAll; }

private:
    void applyDownloadOptions();
    void applyUserInterfaceOptions();
    bool requestedOfDesktop(const QUrl &url);

    ResourceBlocker *m_blocker = nullptr;
    ShellCapture *m_shellCapture = nullptr;
    HistoryStore *m_history = nullptr;
    TDownloadControlOptions m_downloadOptions;
    TUserInterfaceOptions m_userInterfaceOptions;
    uint32_t m_downloadFlags = 0;
    uint32_t m_userInterfaceFlags = 0;
    bool m_registeredUserAgent = false;
    bool m_appliedProxy = false;
};
