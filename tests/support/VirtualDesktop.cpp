#include "VirtualDesktop.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#ifndef BROWSER_TAVEX_EXECUTABLE
#error "the tests are built with the path of the browser executable"
#endif

namespace {

QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

bool waitFor(const std::function<bool()> &condition, int timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

int firstNumber(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QList<int> cardinals(const QString &propertyLine)
{
    QList<int> values;
    const qsizetype equals = propertyLine.indexOf(QLatin1Char('='));
    if (equals < 0)
        return values;
    for (const QString &part : propertyLine.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().toInt();
    return values;
}

} // namespace

VirtualDesktop::VirtualDesktop()
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty()) {
            m_problem = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(tool);
            return;
        }
    }
    // Desktop tests of other builds on this machine wait for their turn:
    // two at once starve each other of the keyboard and the processor.
    m_turn = std::make_unique<QLockFile>(QStringLiteral("/tmp/browser-tavex-virtual-desktop.lock"));
    m_turn->setStaleLockTime(0);
    if (!m_turn->tryLock(240000)) {
        m_problem = QStringLiteral("another desktop test held the virtual desktop for four minutes");
        return;
    }
    // A display number nobody holds. Another test's server may take the
    // same number at the same moment: then ours gives up at once, and the
    // next number is tried.
    for (int number = 90; number < 190 && !m_server; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        m_display = QStringLiteral(":%1").arg(number);
        auto server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->start(findTool(QStringLiteral("Xvfb")),
                      {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // The server is up once it answers, not when its socket appears;
        // and it must be ours that answers.
        const bool up = server->waitForStarted() &&
                        waitFor(
                            [&] {
                                return server->state() != QProcess::Running || server->waitForFinished(0) ||
                                       !tool(QStringLiteral("xprop"), {QStringLiteral("-root")}).isEmpty();
                            },
                            30000);
        // A server that found the number taken exits at once.
        server->waitForFinished(300);
        if (up && server->state() == QProcess::Running)
            m_server = std::move(server);
    }
    if (!m_server) {
        m_problem = QStringLiteral("Xvfb could not be started");
        return;
    }
    // The window manager is up once it announces a work area; one that
    // gave up at start is started again.
    for (int attempt = 0; attempt < 5 && !workArea().isValid(); ++attempt) {
        if (attempt > 0)
            QThread::msleep(500);
        m_windowManager = std::make_unique<QProcess>();
        m_windowManager->setProcessEnvironment(environment());
        m_windowManager->setProcessChannelMode(QProcess::ForwardedChannels);
        m_windowManager->start(findTool(QStringLiteral("openbox")), {});
        if (m_windowManager->waitForStarted())
            waitFor([this] { return workArea().isValid() || m_windowManager->waitForFinished(0); }, 30000);
    }
    if (!workArea().isValid())
        m_problem = QStringLiteral("openbox did not start on %1").arg(m_display);
}

VirtualDesktop::~VirtualDesktop()
{
    for (QProcess *process : {m_windowManager.get(), m_server.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
}

QProcessEnvironment VirtualDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QString VirtualDesktop::tool(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(findTool(program), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QRect VirtualDesktop::workArea() const
{
    const QList<int> values =
        cardinals(tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
    return values.size() >= 4 ? QRect(values[0], values[1], values[2], values[3]) : QRect();
}

DesktopBrowser::DesktopBrowser(const VirtualDesktop &desktop, const QStringList &arguments)
    : m_desktop(desktop)
{
    m_process.setProcessEnvironment(desktop.environment());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(BROWSER_TAVEX_EXECUTABLE), arguments);
}

DesktopBrowser::~DesktopBrowser()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Every caption of the main window ends so ("… - Browser Tavex",
// "Explorer Tavex"). xdotool matches without regard to case, and Qt names
// its untitled helper windows after the program ("browser-tavex"), so the
// space matters.
const QString kCaptionPattern = QStringLiteral(" Tavex ?$");

QString DesktopBrowser::windowId()
{
    // The window can be made anew (a change of frame): look it up each time
    // the last one is no longer on the screen.
    if (!m_window.isEmpty() && m_desktop.tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_window})
                                   .contains(QLatin1String("IsViewable")))
        return m_window;
    const QStringList found =
        m_desktop
            .tool(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(m_process.processId()), QStringLiteral("--name"),
                   kCaptionPattern})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_window = found.isEmpty() ? QString() : found.constLast();
    return m_window;
}

bool DesktopBrowser::waitForWindow(int timeout)
{
    // Framed or not, the window manager has taken the window once it has
    // told the frame's extents.
    if (waitFor(
            [this] {
                return m_process.waitForFinished(0) || m_process.state() == QProcess::NotRunning ||
                       property(QStringLiteral("_NET_FRAME_EXTENTS")).contains(QLatin1Char('='));
            },
            timeout) &&
        m_process.state() != QProcess::NotRunning)
        return true;
    // Say why, for the test's log: which windows the process has, whether
    // they are mapped, and where its main thread is.
    const QString pid = QString::number(m_process.processId());
    const QStringList windows =
        m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"), pid})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qWarning() << "no window: process" << m_process.state() << m_process.exitCode()
               << "windows of the process:" << windows;
    for (const QString &window : windows)
        qWarning().noquote() << m_desktop.tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (m_process.state() != QProcess::NotRunning && !QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), pid, QStringLiteral("-batch"), QStringLiteral("-ex"),
                                          QStringLiteral("thread apply 1 bt 30")});
        gdb.waitForFinished(60000);
        qWarning().noquote() << "main thread:" << gdb.readAllStandardOutput();
    }
    return false;
}

QString DesktopBrowser::property(const QString &name)
{
    const QString id = windowId();
    return id.isEmpty() ? QString() : m_desktop.tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, name});
}

namespace {
// The text of a string property line: NAME(TYPE) = "text".
QString quoted(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('"'));
    const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
    if (open < 0 || close <= open)
        return {};
    return line.mid(open + 1, close - open - 1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
}
} // namespace

QString DesktopBrowser::caption()
{
    return quoted(property(QStringLiteral("_NET_WM_NAME")));
}

QString DesktopBrowser::legacyCaption()
{
    return quoted(property(QStringLiteral("WM_NAME")));
}

bool DesktopBrowser::waitForCaption(const QString &expected, int timeout)
{
    return waitFor([&] { return caption() == expected && legacyCaption() == expected; }, timeout);
}

QRect DesktopBrowser::clientRect()
{
    const QString id = windowId();
    if (id.isEmpty())
        return {};
    const QString info = m_desktop.tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    return {firstNumber(info, QStringLiteral("Absolute upper-left X")),
            firstNumber(info, QStringLiteral("Absolute upper-left Y")), firstNumber(info, QStringLiteral("Width")),
            firstNumber(info, QStringLiteral("Height"))};
}

quint32 DesktopBrowser::frameWindow()
{
    QString id = windowId();
    const QRegularExpression parentLine(QStringLiteral("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?"));
    while (!id.isEmpty()) {
        const QRegularExpressionMatch parent = parentLine.match(
            m_desktop.tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id, QStringLiteral("-tree")}));
        if (!parent.hasMatch())
            return 0;
        if (!parent.captured(2).isEmpty())
            return id.toUInt(nullptr, 0);
        id = parent.captured(1);
    }
    return 0;
}

QMargins DesktopBrowser::frameExtents()
{
    // left, right, top, bottom
    const QList<int> values = cardinals(property(QStringLiteral("_NET_FRAME_EXTENTS")));
    return values.size() == 4 ? QMargins(values[0], values[2], values[1], values[3]) : QMargins();
}

QStringList DesktopBrowser::states()
{
    QStringList states;
    const QString line = property(QStringLiteral("_NET_WM_STATE"));
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return states;
    for (QString state : line.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        states << state.trimmed().remove(QStringLiteral("_NET_WM_STATE_"));
    return states;
}

// Keys go to the focused window, as the user's do: the window is activated
// first and waited for.
void DesktopBrowser::key(const QString &keys)
{
    m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(),
                                               QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void DesktopBrowser::closeWithAltF4()
{
    m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(),
                                               QStringLiteral("key"), QStringLiteral("alt+F4")});
    // Nothing is left held down for the next program on this desktop, even
    // when the window was gone before the keys were let go.
    m_desktop.tool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("alt"), QStringLiteral("F4")});
}

void DesktopBrowser::type(const QString &text)
{
    m_desktop.tool(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId(), QStringLiteral("type"),
                    QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

bool DesktopBrowser::waitForExit(int timeout)
{
    if (m_process.waitForFinished(timeout))
        return true;
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}
