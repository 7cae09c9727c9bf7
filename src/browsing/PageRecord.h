#pragma once

#include <QString>

class TBrowserHost;

// One page, one tab: what the window remembers about it besides its engine.
struct TMyBrowser
{
    QString Location;                  // file path or address it was opened from
    bool ExcludedFromCloseAll = false; // "Hide from Close All"
    TBrowserHost *Engine = nullptr;    // lives and dies with the record
    QString Title;
    bool CanGoBack = false;
    bool CanGoForward = false;
    int Progress = -1; // in 1/1600 of a complete load; -1 idle
};

// The whole load, in the units of TMyBrowser::Progress.
constexpr int kProgressComplete = 1600;
