#pragma once

#include <QString>

class QPageLayout;
class QPrinter;
class TWebBrowser;

// The engine's printing of its page. Each call waits for the engine to finish
// (the event loop runs meanwhile) and throws EngineError when it fails.
namespace PagePrinting {

// Whether the printer is set to write a PDF file rather than to a device.
bool writesPdfFile(const QPrinter &printer);

// The page as the engine lays it out for paper, drawn on the printer. Used
// for real printers and for the preview, which hands in its own printer.
void paint(TWebBrowser &engine, QPrinter &printer);

// The page as a PDF file of the engine's own: text stays text.
void writePdf(TWebBrowser &engine, const QString &filePath, const QPageLayout &layout);

} // namespace PagePrinting
