#pragma once

#include <QObject>

class EventTrace;
class Pages;
class QAction;
class QComboBox;
class TBrowserHost;
class TWebBrowser;

// The handlers every page's engine reports to: they keep the page record,
// the tabs, the caption, the Back/Forward buttons, the status text and the
// address box in step with what the engine does.
class EngineEvents : public QObject
{
    Q_OBJECT

public:
    EngineEvents(Pages &pages, EventTrace &trace, QComboBox *addressBox, QAction *back, QAction *forward,
                 QObject *parent = nullptr);

    // Routes the nine engine events of a page's host to these handlers.
    void attach(TBrowserHost *engine);

    // A page's title cut to maxLength characters, with "..." when cut.
    static QString ShortTitle(const QString &title, int maxLength);

signals:
    void statusTextChanged(const QString &text);

private:
    void BeforeNavigate2(TWebBrowser *sender, const QString &url);
    void NavigateComplete2(TWebBrowser *sender, const QString &url);
    void TitleChange(TWebBrowser *sender, const QString &text);
    void DownloadComplete(TWebBrowser *sender);
    void ProgressChange(TWebBrowser *sender, int progress, int progressMax);
    void CommandStateChange(TWebBrowser *sender, int command, bool enable);
    void NewWindow2(TWebBrowser *sender, TWebBrowser **target);

    bool isActive(TWebBrowser *sender) const;

    Pages &m_pages;
    EventTrace &m_trace;
    QComboBox *m_addressBox;
    QAction *m_back;
    QAction *m_forward;
};
