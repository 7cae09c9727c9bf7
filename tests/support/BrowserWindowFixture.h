#pragma once

#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/PageList.h"
#include "app/RecentList.h"
#include "host/BrowserHost.h"
#include "platform/AppFolders.h"

#include <QFile>

#include <QTest>

#include <memory>

// Helpers for tests that drive a whole main window.
namespace Fixture {

// A window as the program builds it, shown, with its start-up message handled
// and the page it sent home done loading.
inline std::unique_ptr<MainWindow> window(const QStringList &arguments = {})
{
    // Each window starts from no settings file, whatever an earlier one saved.
    QFile::remove(AppFolders::besideProgram(QStringLiteral("browser.ini")));
    auto created = std::make_unique<MainWindow>(arguments);
    created->show();
    MainWindow *w = created.get();
    [w] {
        QTRY_VERIFY(w->startupHomeHandled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->pages().ActiveEngine()->Busy(), 20000);
    }();
    return created;
}

// Waits until an engine has finished loading what it was sent to.
inline bool loaded(TBrowserHost *engine, int timeout = 20000)
{
    return QTest::qWaitFor([engine] { return !engine->Busy() && !engine->LocationURL().isEmpty(); }, timeout);
}

// Gives the window n pages titled p0 .. p(n-1), page 0 selected.
inline void titledPages(MainWindow &w, int n)
{
    PageList &pages = w.pages();
    while (pages.PageCount() < n)
        pages.NewPage();
    for (int i = 0; i < n; ++i)
        pages.PageAt(i)->Title = QStringLiteral("p%1").arg(i);
    pages.SelectTab(0);
    pages.RebuildTabs();
}

inline QStringList titles(const PageList &pages)
{
    QStringList all;
    for (int i = 0; i < pages.PageCount(); ++i)
        all << pages.PageAt(i)->Title;
    return all;
}

} // namespace Fixture
