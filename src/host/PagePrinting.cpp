#include "PagePrinting.h"

#include "EngineError.h"
#include "WebBrowser.h"

#include <QEventLoop>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>

namespace {

void requireDocument(const TWebBrowser &engine)
{
    if (engine.LocationURL().isEmpty())
        throw EngineError(QStringLiteral("There is no document to print."));
}

// Runs the event loop until the engine reports how its print went: the
// caller connects the engine's signal to finish(). The user's input waits
// meanwhile: closing the page while the engine prints it takes the engine
// down. A page that goes away all the same ends the wait as a failure.
class PrintWait
{
public:
    explicit PrintWait(TWebBrowser &engine)
        : m_engine(&engine)
        , m_watch(new QObject(&engine))
    {
        // A closed page's engine loses its connections before it goes (the
        // page list cuts them): a child of its own still tells.
        QObject::connect(m_watch, &QObject::destroyed, &m_loop, &QEventLoop::quit);
        QObject::connect(engine.page(), &QWebEnginePage::renderProcessTerminated, &m_loop, &QEventLoop::quit);
    }
    ~PrintWait() { delete m_watch; }
    PrintWait(const PrintWait &) = delete;
    PrintWait &operator=(const PrintWait &) = delete;

    void finish(bool ok)
    {
        m_ok = ok;
        m_done = true;
        m_loop.quit();
    }

    // The receiver for the engine's signal: the connection ends with the wait.
    QObject *context() { return &m_loop; }

    bool succeeded()
    {
        if (!m_done && m_engine)
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        return m_engine && m_ok;
    }

private:
    QPointer<TWebBrowser> m_engine;
    QPointer<QObject> m_watch;
    QEventLoop m_loop;
    bool m_ok = false;
    bool m_done = false;
};

// One print at a time: the engine refuses a second while the first runs,
// and what is not the user's input (timers, pages) runs during the wait.
bool g_printing = false;

class PrintingNow
{
public:
    PrintingNow()
    {
        if (g_printing)
            throw EngineError(QStringLiteral("A page is being printed. Wait until it is done."));
        g_printing = true;
    }
    ~PrintingNow() { g_printing = false; }
    PrintingNow(const PrintingNow &) = delete;
    PrintingNow &operator=(const PrintingNow &) = delete;
};

} // namespace

namespace PagePrinting {

bool writesPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

void paint(TWebBrowser &engine, QPrinter &printer)
{
    requireDocument(engine);
    PrintingNow one;
    PrintWait wait(engine);
    QObject::connect(&engine, &QWebEngineView::printFinished, wait.context(), [&wait](bool ok) { wait.finish(ok); });
    engine.print(&printer);
    if (!wait.succeeded())
        throw EngineError(QStringLiteral("The page could not be printed."));
}

void writePdf(TWebBrowser &engine, const QString &filePath, const QPageLayout &layout)
{
    requireDocument(engine);
    PrintingNow one;
    PrintWait wait(engine);
    QObject::connect(&engine, &QWebEngineView::pdfPrintingFinished, wait.context(),
                     [&wait](const QString &, bool ok) { wait.finish(ok); });
    engine.printToPdf(filePath, layout);
    if (!wait.succeeded())
        throw EngineError(QStringLiteral("The page could not be printed to \"%1\".").arg(filePath));
}

} // namespace PagePrinting
