#pragma once

#include <QLockFile>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

// A desktop of its own for tests that look at the program the way the user
// does: an X server in memory (Xvfb) with a real window manager (openbox).
// The program runs as a child process on it; what the window manager sees
// is read from outside with the X tools (xprop, xwininfo, xdotool).
class VirtualDesktop
{
public:
    VirtualDesktop();
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop &) = delete;
    VirtualDesktop &operator=(const VirtualDesktop &) = delete;

    // Empty when the desktop is up; otherwise what is missing.
    QString problem() const { return m_problem; }
    QString display() const { return m_display; }
    // The test's own environment, on this display through X11.
    QProcessEnvironment environment() const;
    // Runs an X tool on this display; its standard output.
    QString tool(const QString &program, const QStringList &arguments) const;
    // The work area the window manager announces.
    QRect workArea() const;

private:
    std::unique_ptr<QLockFile> m_turn;
    QString m_display;
    QString m_problem;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
};

// The browser as a child process on a virtual desktop, and its main window
// as the window manager sees it.
class DesktopBrowser
{
public:
    DesktopBrowser(const VirtualDesktop &desktop, const QStringList &arguments = {});
    ~DesktopBrowser();

    // Waits until the main window is on the screen; false after the bound.
    bool waitForWindow(int timeout = 40000);
    // The window's caption as the window manager gets it (_NET_WM_NAME and
    // WM_NAME), after waiting up to the bound for it to equal expected.
    bool waitForCaption(const QString &expected, int timeout = 10000);
    QString caption();
    QString legacyCaption();
    // The client area, the frame's extents and the outer rectangle.
    QRect clientRect();
    QMargins frameExtents();
    QRect outerRect() { return clientRect().marginsAdded(frameExtents()); }
    // The window manager's frame around the main window: its ancestor on the root.
    quint32 frameWindow();
    // The window manager's state atoms (_NET_WM_STATE_…), without the prefix.
    QStringList states();
    // Keys as xdotool names them ("ctrl+n", "alt+v Down Return"), and typed text.
    void key(const QString &keys);
    void type(const QString &text);
    void closeWithAltF4();
    // Ends when the program exits by itself; false when it is still running
    // after the bound (it is then killed).
    bool waitForExit(int timeout = 15000);
    int exitCode() const { return m_process.exitCode(); }

private:
    QString windowId();
    QString property(const QString &name);

    const VirtualDesktop &m_desktop;
    QProcess m_process;
    QString m_window;
};
