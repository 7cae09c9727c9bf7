#include "WindowModes.h"

#include "IconLists.h"
#include "MainMenu.h"
#include "MainToolBar.h"
#include "PageList.h"
#include "StatusPanels.h"
#include "WindowBounds.h"
#include "WindowState.h"
#include "host/BrowserHost.h"
#include "platform/Taskbar.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

WindowModes::WindowModes(const Controls &controls, WindowState &state, PageList &pages, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_state(state)
    , m_pages(pages)
    , m_popup(new QMenu(controls.window))
    , m_bounds(new WindowBounds(controls.window))
{
    const MainMenu &m = *m_controls.menu;
    const auto toggle = [this](QAction *action, void (WindowModes::*setter)(bool)) {
        connect(action, &QAction::triggered, this, [this, action, setter] {
            // The action has already flipped its check mark; the setter gets the new state.
            (this->*setter)(action->isChecked());
        });
    };
    toggle(m.mniFullScreen, &WindowModes::SetFullScreen);
    toggle(m.mniAlwaysOnTop, &WindowModes::SetAlwaysOnTop);
    toggle(m.mniHideCaption, &WindowModes::SetToolWindowMode);
    toggle(m.mniStatusbar, &WindowModes::SetStatusBarVisible);
    toggle(m.mniViewMainMenu, &WindowModes::SetMainMenuVisible);
    toggle(m.mniViewToolbar, &WindowModes::SetToolBarVisible);
    connect(m_controls.toolBar->ToolButton3, &QAction::triggered, this,
            [this] { SetFullScreen(!m_controls.menu->mniFullScreen->isChecked()); });
    connect(m_controls.toolBar->ToolButton6, &QAction::triggered, this, [this] { SetSmallIcons(!SmallIcons()); });

    // The controls that carry the window's context menu.
    QMainWindow *window = m_controls.window;
    for (QWidget *carrier : std::initializer_list<QWidget *>{m_controls.status, m_controls.toolBar->ToolBar,
                                                             m_controls.addressBox->parentWidget()}) {
        carrier->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(carrier, &QWidget::customContextMenuRequested, this, [this, carrier](const QPoint &pos) {
            CopyMainMenuToPopup();
            m_popup->popup(carrier->mapToGlobal(pos));
        });
    }
    window->installEventFilter(this);
    // The page area also changes size without the window: a notice above
    // it, the history panel beside it.
    if (m_controls.pageArea)
        m_controls.pageArea->installEventFilter(this);
}

QRect WindowModes::workArea() const
{
    const QScreen *screen = m_controls.window->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

QRect WindowModes::defaultBounds() const
{
    return workArea().adjusted(-4, -4, 4, 4);
}

QRect WindowModes::bounds() const
{
    // Bounds still waiting for the window manager's frame count as the
    // window's: they are where it is going.
    return m_bounds->target();
}

void WindowModes::setBounds(const QRect &outer)
{
    m_bounds->setBounds(outer);
}

void WindowModes::setWindowFlag(Qt::WindowType flag, bool on)
{
    QMainWindow *window = m_controls.window;
    if (window->windowFlags().testFlag(flag) == on)
        return;
    const bool visible = window->isVisible();
    const QRect outer = bounds();
    // A change of flags hides the window and makes its native window anew;
    // placed before it is shown again, the new frame goes where the old one
    // was, as at start.
    window->setWindowFlag(flag, on);
    setBounds(outer);
    if (visible)
        window->show();
}

void WindowModes::SetFullScreen(bool on)
{
    if (on == m_fullScreenOn)
        return;
    const MainMenu &m = *m_controls.menu;
    QMainWindow *window = m_controls.window;
    m.mniFullScreen->setChecked(on);
    if (on) {
        m_savedBounds = bounds();
        window->menuBar()->setVisible(false);
        m_controls.toolBar->ToolBar->setVisible(false);
        m_controls.status->setVisible(false);
        Taskbar::setVisible(false);
        // A tool window's frame cannot cover the screen; leaving full screen
        // gives the frame back as its check mark says.
        setWindowFlag(Qt::Tool, false);
        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        // Asked before the window is on the screen, full screen can be
        // dropped by the window manager as it first maps the window.
        m_fullScreenBeforeShown = !window->isVisible();
        m_fullScreenOn = true;
    } else if (m_state.FormReady) {
        m_fullScreenOn = false;
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
        setBounds(m_savedBounds);
        SetToolWindowMode(m.mniHideCaption->isChecked());
        SetAlwaysOnTop(m.mniAlwaysOnTop->isChecked());
        SetMainMenuVisible(m.mniViewMainMenu->isChecked());
        SetToolBarVisible(m.mniViewToolbar->isChecked());
        m_controls.status->setVisible(m.mniStatusbar->isChecked());
        Taskbar::setVisible(true);
    }
    if (m_state.FormReady && window->isVisible()) {
        window->activateWindow();
        m_pages.ActiveEngine()->setFocus();
    }
}

void WindowModes::SetAlwaysOnTop(bool on)
{
    m_controls.menu->mniAlwaysOnTop->setChecked(on);
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void WindowModes::SetToolWindowMode(bool on)
{
    m_controls.menu->mniHideCaption->setChecked(on);
    // In full screen the frame waits until full screen ends.
    if (!m_fullScreenOn)
        setWindowFlag(Qt::Tool, on);
}

void WindowModes::SetMainMenuVisible(bool on)
{
    m_controls.menu->mniViewMainMenu->setChecked(on);
    m_controls.window->menuBar()->setVisible(on);
}

void WindowModes::SetToolBarVisible(bool on)
{
    m_controls.menu->mniViewToolbar->setChecked(on);
    m_controls.toolBar->ToolBar->setVisible(on);
}

void WindowModes::SetStatusBarVisible(bool on)
{
    m_controls.menu->mniStatusbar->setChecked(on);
    m_controls.status->setVisible(on);
}

void WindowModes::SetSmallIcons(bool small)
{
    m_small = small;
    const int size = small ? IconLists::kSmallSize : IconLists::kLargeSize;
    m_controls.toolBar->ToolBar->setIconSize(QSize(size, size));
    m_controls.toolBar->showImages(*m_controls.icons, small);
}

void WindowModes::FormResize()
{
    const int clientWidth = m_controls.window->width();
    // A maximum, not a fixed width, so the box never makes the window wider.
    m_controls.addressBox->setMaximumWidth(std::max(0, clientWidth - m_controls.goButton->width()));
    m_controls.status->setPanelWidth(4, 50);
    m_controls.status->setPanelWidth(0, clientWidth - 200);
    if (!m_state.Closing && m_pages.PageCount() > 0) {
        const QSize size = m_pages.ActiveEngine()->size();
        m_controls.status->setText(3, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    }
}

void WindowModes::CopyMainMenuToPopup()
{
    // The popup holds the main menu's own actions and menus, not copies, so
    // captions, check marks and shortcuts are always those of the main menu.
    const MainMenu &m = *m_controls.menu;
    m_popup->clear();
    m_popup->addActions({m.mniCut, m.mniCopy, m.mniPaste});
    m_popup->addSeparator();
    m_popup->addAction(m.mniSelectAll);
    m_popup->addSeparator();
    for (QAction *top : m_controls.window->menuBar()->actions())
        m_popup->addAction(top);
}

bool WindowModes::eventFilter(QObject *watched, QEvent *event)
{
    QMainWindow *window = m_controls.window;
    if (watched == window && event->type() == QEvent::WindowStateChange && m_fullScreenBeforeShown &&
        window->isVisible() && !window->windowState().testFlag(Qt::WindowFullScreen)) {
        m_fullScreenBeforeShown = false;
        if (m_fullScreenOn)
            QMetaObject::invokeMethod(
                window, [window] { window->setWindowState(window->windowState() | Qt::WindowFullScreen); },
                Qt::QueuedConnection);
    }
    if (watched == m_controls.pageArea && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &WindowModes::FormResize, Qt::QueuedConnection);
    if (watched == m_controls.window && event->type() == QEvent::Resize) {
        FormResize();
        // Once the layouts have followed, the page's own size is known too.
        QMetaObject::invokeMethod(this, &WindowModes::FormResize, Qt::QueuedConnection);
    }
    return false;
}
