#pragma once

#include <QObject>

#include <functional>

class EventTrace;
class Pages;
class QKeyEvent;
class QWidget;

// The one application-wide key hook of the main window.
//
// - Six window shortcuts work wherever the focus is in the window, once per
//   press: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Shift+H, Ctrl+M, Ctrl+N, Ctrl+Shift+N.
// - While the page has the focus, keys typed there belong to the page: the
//   window's other menu shortcuts do not act on them.
// - The engine's own shortcut handling (its accelerators: edit commands and
//   the like) sees only keys outside the exempt set, and only while the page
//   is not busy. Exempt keys still reach the page as ordinary key presses.
class KeyboardRouter : public QObject
{
    Q_OBJECT

public:
    struct Commands
    {
        std::function<void()> nextTab, previousTab, newHome, newCurrent, newPage, newFromClipboard;
    };

    KeyboardRouter(QWidget *window, Pages &pages, EventTrace &trace, Commands commands, QObject *parent = nullptr);

    // Backspace, the arrows, the digits and the letters D-U, W, Y, Z, as the
    // desktop's virtual-key codes.
    static bool isAcceleratorExempt(int virtualKey);
    // The desktop's virtual-key code for a key event (0 when it has none).
    static int virtualKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> windowShortcut(const QKeyEvent *event) const;
    bool routeToPage(QObject *receiver, QKeyEvent *event);

    QWidget *m_window;
    Pages &m_pages;
    EventTrace &m_trace;
    Commands m_commands;
    bool m_forwarding = false;
};
