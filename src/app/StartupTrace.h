#pragma once

class MainWindow;

// A start-up timeline for finding where start-up time goes. Only when the
// environment variable BROWSER_TAVEX_STARTUP_TRACE is set, each mark writes
// "startup <ms> <what>" to stderr, the milliseconds counted from main().
namespace StartupTrace {

bool enabled();
void mark(const char *what);
// Marks what the first page and the window's caption go through until the
// first page has loaded.
void follow(MainWindow &window);

} // namespace StartupTrace
