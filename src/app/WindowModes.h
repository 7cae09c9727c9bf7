#pragma once

#include <QObject>
#include <QRect>

class QMainWindow;
class QMenu;
class PageList;
class QComboBox;
class QPushButton;
class StatusPanels;
class WindowBounds;
struct MainMenu;
struct IconLists;
struct MainToolBar;
struct WindowState;

// The window's modes (full screen, always on top, tool-window frame) and
// view toggles (menu bar, toolbar, status bar, icon size). Each mode has one
// setter that sets its "View" check mark and applies it; the commands call
// the setter with the check mark negated. Also keeps the address box and the
// status panels fitted to the window, and the window's context menu.
class WindowModes : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QMainWindow *window = nullptr;
        const MainMenu *menu = nullptr;
        const MainToolBar *toolBar = nullptr;
        StatusPanels *status = nullptr;
        QComboBox *addressBox = nullptr;
        QPushButton *goButton = nullptr;
        const IconLists *icons = nullptr;
        QWidget *pageArea = nullptr; // the status bar shows its size
    };

    WindowModes(const Controls &controls, WindowState &state, PageList &pages, QObject *parent = nullptr);

    bool FullScreenOn() const { return m_fullScreenOn; }
    // Closing records full screen as on together with the normal bounds.
    void setFullScreenFlag(bool on) { m_fullScreenOn = on; }
    QRect SavedBounds() const { return m_savedBounds; }

    void SetFullScreen(bool on);
    void SetAlwaysOnTop(bool on);
    void SetToolWindowMode(bool on);
    void SetMainMenuVisible(bool on);
    void SetToolBarVisible(bool on);
    void SetStatusBarVisible(bool on);
    void SetSmallIcons(bool small);
    bool SmallIcons() const { return m_small; }

    // Fits the address box and the status panels to the window's width.
    void FormResize();
    // The window's context menu: the main menu's own commands, so that every
    // one stays reachable (with its shortcut) when the menu bar is hidden.
    QMenu *mnuPopup() const { return m_popup; }
    void CopyMainMenuToPopup();

    // The work area of the window's screen, and that grown by 4 on every side.
    QRect workArea() const;
    QRect defaultBounds() const;
    // The window's outer rectangle, frame included: what the settings keep.
    QRect bounds() const;
    void setBounds(const QRect &outer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setWindowFlag(Qt::WindowType flag, bool on);

    Controls m_controls;
    WindowState &m_state;
    PageList &m_pages;
    QMenu *m_popup = nullptr;
    WindowBounds *m_bounds = nullptr;
    bool m_fullScreenOn = false;
    bool m_fullScreenBeforeShown = false;
    QRect m_savedBounds;
    bool m_small = false;
};
