/*
 * Ties each check item to the download-control flag at its position and keeps every open page's
 * engine in step with the check marks. A toggle from any source runs applyFlag over all pages. A
 * trigger, from a click or from ToggleDownloadOption, also writes each page's location to the
 * trace. A page opened later is brought in line through apply, which rebuilds its set with
 * following.
 */
#include "DownloadOptions.h"

#include "EventTrace.h"
#include "Pages.h"
#include "host/BrowserHost.h"

#include <QAction>

DownloadOptions::DownloadOptions(const Items &items, Pages &pages, EventTrace &trace, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_pages(pages)
    , m_trace(trace)
{
    // position is captured by value, so each item's lambdas keep its own index, which flagOf turns
    // into the flag at that position.
    for (int position = 0; position < int(m_items.size()); ++position) {
        // Every change of a check mark reaches the pages, whether a click,
        // the settings file or a style made it.
        connect(m_items[position], &QAction::toggled, this,
                [this, position](bool checked) { applyFlag(position, checked); });
        connect(m_items[position], &QAction::triggered, this, [this] { traceLocations(); });
    }
}

void DownloadOptions::ToggleDownloadOption(int position)
{
    // trigger flips a checkable action's mark, so toggled and then triggered fire and the pages
    // and the trace follow; at throws for a position outside 0..5.
    m_items.at(size_t(position))->trigger();
}

void DownloadOptions::applyFlag(int position, bool checked)
{
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        TBrowserHost *engine = m_pages.PageAt(i)->Engine;
        // Read, change one flag, write back: the page's other flags stay as they were.
        TDownloadControlOptions options = engine->DownloadOptions();
        if (checked)
            options.include(flagOf(position));
        else
            options.exclude(flagOf(position));
        engine->SetDownloadOptions(options);
    }
}

TDownloadControlOptions DownloadOptions::following(TDownloadControlOptions options) const
{
    // Each of the six flags is set from its item, so what options held for them does not matter;
    // only other bits pass through.
    for (int position = 0; position < int(m_items.size()); ++position) {
        if (m_items[position]->isChecked())
            options.include(flagOf(position));
        else
            options.exclude(flagOf(position));
    }
    return options;
}

void DownloadOptions::apply(TBrowserHost *engine) const
{
    engine->SetDownloadOptions(following(engine->DownloadOptions()));
}

void DownloadOptions::traceLocations()
{
    for (int i = 0; i < m_pages.PageCount(); ++i) {
        const TBrowserHost *engine = m_pages.PageAt(i)->Engine;
        if (engine)
            m_trace.append(QStringLiteral("LocationURL: ") + engine->LocationURL());
    }
}
