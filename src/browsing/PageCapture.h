#pragma once

#include <QImage>
#include <QString>

class TWebBrowser;

// Pictures of a page as its engine draws it.
namespace PageCapture {

// Full-page pictures stop at this height, in pixels.
constexpr int kMaxFullHeight = 16384;

struct Result
{
    QImage image; // null when there is none; error then says why
    QString error;
    bool cut = false; // the document went on below kMaxFullHeight
};

// The engine's own drawing of what it shows now, at its size on the screen:
// no scaling, nothing of the window around it.
Result visibleArea(TWebBrowser *engine);

// The whole document from its top, as wide as the page's viewport (without
// its scroll bars), up to kMaxFullHeight. The page is scrolled through
// and then put back where it was; events run meanwhile.
Result wholeDocument(TWebBrowser *engine);

} // namespace PageCapture
