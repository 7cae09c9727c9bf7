#include "PageFullScreen.h"

#include "WindowModes.h"
#include "host/BrowserHost.h"
#include "platform/HostDisplay.h"
#include "widgets/NoticeBar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>

PageFullScreen::PageFullScreen(const Controls &controls, WindowModes &modes, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_modes(modes)
{
    // The user turned the window's own full screen off (F11, the menu, a
    // reset): the page gives way rather than keep a screen the user took back.
    connect(m_controls.fullScreen, &QAction::toggled, this, [this](bool on) {
        if (!on && m_page) {
            m_windowWasFullScreen = true; // already on its way out: leave it be
            exit();
        }
    });
    // Closing records the window's own modes: the page's full screen is not one.
    m_controls.window->installEventFilter(this);
}

void PageFullScreen::attach(TBrowserHost *engine)
{
    QWebEnginePage *page = engine->page();
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(page, &QWebEnginePage::fullScreenRequested, this,
            [this, engine](QWebEngineFullScreenRequest request) { requested(engine, request); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (m_page == page)
            restore();
    });
    // Closed while it had the screen.
    connect(page, &QObject::destroyed, this, [this] {
        if (m_active && !m_page)
            restore();
    });
    // The page area hides every page but the one in front.
    engine->installEventFilter(this);
}

void PageFullScreen::requested(QWebEngineView *view, QWebEngineFullScreenRequest &request)
{
    if (!request.toggleOn()) {
        request.accept();
        if (m_page == view->page())
            restore();
        return;
    }
    // Only the page in front may take the screen.
    if (view->isHidden() || m_controls.window->isHidden()) {
        request.reject();
        return;
    }
    if (m_active && m_page != view->page())
        exit();
    request.accept();
    if (!m_active)
        enter(view);
}

void PageFullScreen::enter(QWebEngineView *view)
{
    m_active = true;
    m_page = view->page();
    m_view = view;
    m_windowWasFullScreen = m_modes.FullScreenOn();
    m_hidden.clear();
    for (QWidget *widget : m_controls.chrome) {
        if (widget && !widget->isHidden()) {
            widget->hide();
            m_hidden << widget;
        }
    }
    if (!m_windowWasFullScreen)
        m_modes.SetFullScreen(true);
    qApp->installEventFilter(this);
    // A page showing the whole screen could draw anything, a browser window
    // included: the user is told whose page it is and the way out.
    if (m_controls.notices) {
        const QString site = HostDisplay::displayHost(view->url().host());
        m_hint = new NoticeBar(
            tr("%1 is now full screen. Press Esc to leave.").arg(site.isEmpty() ? tr("This page") : site));
        m_hint->setObjectName(QStringLiteral("FullScreenHint"));
        m_controls.notices->add(m_hint);
        constexpr int kHintMs = 4000;
        QTimer::singleShot(kHintMs, m_hint, &NoticeBar::dismiss);
    }
}

void PageFullScreen::exit()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    restore();
}

void PageFullScreen::restore()
{
    if (!m_active)
        return;
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_hint)
        m_hint->dismiss();
    m_page = nullptr;
    m_view = nullptr;
    for (const QPointer<QWidget> &widget : std::as_const(m_hidden))
        if (widget)
            widget->show();
    m_hidden.clear();
    if (!m_windowWasFullScreen)
        m_modes.SetFullScreen(false);
}

bool PageFullScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (m_page && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == m_controls.window) {
                exit();
                return true;
            }
        }
        break;
    case QEvent::HideToParent:
        // Another page came to the front, or this one is being closed.
        if (m_view && watched == m_view)
            exit();
        break;
    case QEvent::Close:
        if (watched == m_controls.window && m_page)
            exit();
        break;
    default:
        break;
    }
    return false;
}
