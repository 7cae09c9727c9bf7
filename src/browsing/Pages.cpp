#include "Pages.h"

#include "host/BrowserHost.h"

TMyBrowser *Pages::PageOfEngine(const TBrowserHost *engine) const
{
    if (!engine)
        return nullptr;
    const int tag = engine->Tag();
    if (tag < 0 || tag >= PageCount())
        return nullptr;
    TMyBrowser *page = PageAt(tag);
    return page->Engine == engine ? page : nullptr;
}
