#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class NoticeArea;
class NoticeBar;
class QAction;
class QMainWindow;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWebEngineView;
class QWidget;
class TBrowserHost;
class WindowModes;

// A page's own full screen (a video's full-screen button, a script's
// requestFullscreen()): the window goes full screen with only the page
// showing; Esc, another page coming to the front, or the page itself ends it,
// and what was there before comes back. The window's own full-screen mode is
// left as the user had it: on before, on after.
class PageFullScreen : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QMainWindow *window = nullptr;
        QAction *fullScreen = nullptr; // the window's own mode's check item
        // Hidden while a page is full screen, as far as they were showing.
        QList<QWidget *> chrome;
        NoticeArea *notices = nullptr; // where "press Esc" is said for a moment
    };

    PageFullScreen(const Controls &controls, WindowModes &modes, QObject *parent = nullptr);

    void attach(TBrowserHost *engine);

    // The page that has the screen now, if any.
    QWebEnginePage *page() const { return m_page; }
    // Asks the page to leave full screen and gives the window back at once.
    void exit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requested(QWebEngineView *view, QWebEngineFullScreenRequest &request);
    void enter(QWebEngineView *view);
    void restore();

    Controls m_controls;
    WindowModes &m_modes;
    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_view;
    bool m_active = false;
    bool m_windowWasFullScreen = false;
    QList<QPointer<QWidget>> m_hidden; // what we hid, to show again
    QPointer<NoticeBar> m_hint;
};
