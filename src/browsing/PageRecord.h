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
    // What went wrong with the page ("Crashed", ...), shown in its tab
    // before the title until the page navigates again; empty when all is well.
    QString Trouble;
    // The engine let go of the document to save memory; selecting the page
    // loads it again.
    bool Discarded = false;
};

// The whole load, in the units of TMyBrowser::Progress.
constexpr int kProgressComplete = 1600;

// What a page's tab shows for its progress: -1 for the page icon (idle, just
// started, or as good as done), else the width in pixels of the green bar,
// one pixel per 100 units.
constexpr int progressBarWidth(int progress)
{
    constexpr int kBarEnd = 1500;
    return progress <= 0 || progress >= kBarEnd ? -1 : progress / 100;
}
