#pragma once

#include "host/BrowserHostOptions.h"

#include <QObject>

#include <array>

class EventTrace;
class Pages;
class QAction;
class TBrowserHost;

// The six "Download Options" check items and the pages they switch: each
// item is tied to one download-control flag, and every page, whether open
// at the time of a click or opened later, carries the flags the check marks
// say. The check marks themselves are kept in the settings file.
class DownloadOptions : public QObject
{
    Q_OBJECT

public:
    // "Load images", "Load videos", "Allow background sounds", "Disable
    // Javascript", "Disable Java" and "Disable ActiveX", in this order: the
    // first six download-control flags.
    using Items = std::array<QAction *, 6>;

    DownloadOptions(const Items &items, Pages &pages, EventTrace &trace, QObject *parent = nullptr);

    static DownloadControl flagOf(int position) { return static_cast<DownloadControl>(position); }

    // A click on the item at position: its check mark has flipped; every open
    // page takes the flag or loses it, and the trace gets each page's location.
    void ToggleDownloadOption(int position);
    // A page's set with the six flags as the check marks say.
    TDownloadControlOptions following(TDownloadControlOptions options) const;
    // Brings a page in line with the check marks.
    void apply(TBrowserHost *engine) const;
    // One "LocationURL: " line per page.
    void traceLocations();

private:
    void applyFlag(int position, bool checked);

    Items m_items;
    Pages &m_pages;
    EventTrace &m_trace;
};
