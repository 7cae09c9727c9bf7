/*
 * When BROWSER_TAVEX_STARTUP_TRACE is set, prints timed start-up marks to stderr, each stamped
 * with milliseconds from the first use of a shared clock. The first mark also reports how long the
 * process had already run, read from /proc/self/stat. follow hooks the first page's load and title
 * signals and the window caption, and adds an application-wide filter that marks the window's
 * first paint and then removes itself.
 */
#include "StartupTrace.h"

#include "MainWindow.h"
#include "PageList.h"
#include "host/BrowserHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWebEnginePage>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

struct Clock
{
    bool on = qEnvironmentVariableIsSet("BROWSER_TAVEX_STARTUP_TRACE");
    QElapsedTimer sinceMain;
    Clock() { sinceMain.start(); }
};

Clock &traceClock()
{
    // A function-local static: made on first use, so the timer starts at the first mark or
    // enabled() call.
    static Clock c;
    return c;
}

// How long the process ran before the first mark, to the kernel's 10 ms.
double processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Field 22, start time in clock ticks since boot, counted after the ")" that ends the name.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the ")", field 3 comes first, so field 22 is at index 19.
    if (fields.size() < 20)
        return -1;
    timespec now{};
    // The start time counts from boot, suspend included, so it is compared against the boot-time
    // clock.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Ticks to milliseconds: at 100 ticks a second, 12345 ticks is 123450 ms.
    const double startMs = fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
}

void print(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "startup %7.1f %s%s%s\n", double(traceClock().sinceMain.nsecsElapsed()) / 1e6, what,
                 detail.isEmpty() ? "" : " ", qPrintable(detail));
}

// Marks the first paint of anything in the window, then leaves.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is application-wide, so a paint of any child widget of the window counts.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            print("window first painted");
            qApp->removeEventFilter(this);
            deleteLater();
        }
        // Never swallows the event, so the paint still happens.
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace StartupTrace {

bool enabled()
{
    return traceClock().on;
}

void mark(const char *what)
{
    if (!enabled())
        return;
    static bool first = true;
    // Only the first mark prints the "main" line before its own.
    if (first) {
        first = false;
        print("main", QStringLiteral("(the process began %1 ms earlier)").arg(processAgeMs(), 0, 'f', 0));
    }
    print(what);
}

void follow(MainWindow &window)
{
    if (!enabled())
        return;
    QWebEnginePage *page = window.pages().PageEngine(0)->page();
    QObject::connect(page, &QWebEnginePage::loadStarted, &window,
                     [page] { print("page 0 load started", page->requestedUrl().toString()); });
    QObject::connect(page, &QWebEnginePage::titleChanged, &window,
                     [](const QString &title) { print("page 0 title", title); });
    QObject::connect(page, &QWebEnginePage::loadFinished, &window,
                     [page] { print("page 0 load finished", page->url().toString()); });
    QObject::connect(&window, &QWidget::windowTitleChanged, &window,
                     [](const QString &caption) { print("caption", caption); });
    new FirstPaint(&window);
}

} // namespace StartupTrace
