#include "KeyboardRouter.h"

#include "EventTrace.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr int kKeyDown = 256;

QString messageText(const QKeyEvent *event)
{
    return QStringLiteral("%1 %2 %3")
        .arg(kKeyDown)
        .arg(KeyboardRouter::virtualKey(event))
        .arg(qint32(event->nativeScanCode() << 16));
}

} // namespace

KeyboardRouter::KeyboardRouter(QWidget *window, Pages &pages, EventTrace &trace, Commands commands, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_pages(pages)
    , m_trace(trace)
    , m_commands(std::move(commands))
{
}

int KeyboardRouter::virtualKey(const QKeyEvent *event)
{
    const int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key; // the same codes
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

bool KeyboardRouter::isAcceleratorExempt(int vk)
{
    return vk == 8 || (vk >= 37 && vk <= 40) || (vk >= 48 && vk <= 57) || (vk >= 68 && vk <= 85) || vk == 87 ||
           vk == 89 || vk == 90;
}

std::function<void()> KeyboardRouter::windowShortcut(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::ControlModifier))
        return {};
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return shift || event->key() == Qt::Key_Backtab ? m_commands.previousTab : m_commands.nextTab;
    case Qt::Key_H:
        return shift ? m_commands.newHome : std::function<void()>{};
    case Qt::Key_M:
        return m_commands.newCurrent;
    case Qt::Key_N:
        return shift ? m_commands.newFromClipboard : m_commands.newPage;
    default:
        return {};
    }
}

bool KeyboardRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_forwarding || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || m_pages.Closing())
        return false;
    // watched is looked up among the live widgets before anything is asked of
    // it: the engine's own Quick items send key events while they are being
    // destroyed, when not even a non-virtual call on them is sound.
    QWidget *widget = nullptr;
    for (QWidget *candidate : QApplication::allWidgets())
        if (static_cast<QObject *>(candidate) == watched) {
            widget = candidate;
            break;
        }
    if (!widget || widget->window() != m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);

    if (const std::function<void()> shortcut = windowShortcut(key)) {
        // The override is claimed so the menu's own shortcut for the same
        // keys does not act as well; the command runs on the key press.
        event->accept();
        if (type == QEvent::KeyPress)
            Messages::runGuarded(m_window, shortcut);
        return true;
    }
    // Other Ctrl keys are noted; Ctrl+H without Shift is one of the window's
    // keys that simply does nothing.
    // A key press travels up from the focused widget to its parents; it is
    // noted where it starts.
    const bool firstSight = widget == QApplication::focusWidget();
    if (type == QEvent::KeyPress && firstSight && (key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_H)
        m_trace.append(messageText(key));
    return routeToPage(watched, key);
}

bool KeyboardRouter::routeToPage(QObject *receiver, QKeyEvent *event)
{
    TBrowserHost *engine = m_pages.ActiveEngine();
    if (!engine) {
        m_trace.append(QStringLiteral("CBrowser = nil"));
        return false;
    }
    auto *widget = static_cast<QWidget *>(receiver);
    if (widget != engine && !engine->isAncestorOf(widget))
        return false;
    // The page is the engine's view and what draws it; widgets of the
    // program's laid over it (a cover, a page's script dialog) are not, and
    // the window's keys work in them, also as the key travels up to the view.
    const QWidget *drawing = engine->focusProxy();
    const QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
    if (start != engine && !(drawing && (start == drawing || drawing->isAncestorOf(start))))
        return false;
    if (event->type() != QEvent::ShortcutOverride)
        return engine->TranslateAccelerator(event); // what the host keeps never reaches the page

    // The key belongs to the page: no menu shortcut acts on it. The engine's
    // own shortcut handling sees it unless it is exempt or the page is busy.
    const int vk = virtualKey(event);
    if (!engine->Busy() && !isAcceleratorExempt(vk)) {
        m_trace.append(QStringLiteral("TranslateAccelerator(Msg): ") + messageText(event));
        m_forwarding = true;
        QCoreApplication::sendEvent(receiver, event);
        m_forwarding = false;
    }
    event->accept();
    return true;
}
