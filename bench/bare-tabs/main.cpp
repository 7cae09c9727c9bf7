// The reference program for the memory bench: the least a tabbed program
// must do to hold N pages in one window, showing one page at a time.
//
//   bare-tabs [--show-each] FILE...
//
// Each file loads in a view of its own, stacked in one window that covers
// the work area, the first in front. Without --show-each the others are never
// shown (the floor: no picture of them was ever made); with it each is
// brought to the front in turn once it has loaded and stays there for a
// moment to paint. Either way the caption becomes "bare-tabs done" when the
// last page has loaded (and, with --show-each, has been shown).
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <vector>

namespace {
constexpr int kPaintMs = 500; // a shown page's time on screen before the next one
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    const bool showEach = files.removeAll(QStringLiteral("--show-each")) > 0;

    QStackedWidget window;
    window.setGeometry(window.screen()->availableGeometry());
    window.show();

    std::vector<QWebEngineView *> views;
    std::vector<bool> loaded(size_t(files.size()), false);
    int pending = int(files.size());
    int shown = 0;               // with --show-each: the view to show next
    bool waitingForLoad = false; // ... once it has loaded

    const auto finish = [&] { window.setWindowTitle(QStringLiteral("bare-tabs done")); };
    std::function<void()> showNext = [&] {
        if (shown >= int(views.size())) {
            finish();
            return;
        }
        if (!loaded[size_t(shown)]) {
            waitingForLoad = true;
            return;
        }
        window.setCurrentWidget(views[size_t(shown)]);
        QTimer::singleShot(kPaintMs, &window, [&] {
            ++shown;
            showNext();
        });
    };

    for (const QString &file : files) {
        auto *view = new QWebEngineView;
        const size_t index = views.size();
        views.push_back(view);
        window.addWidget(view);
        QObject::connect(view, &QWebEngineView::loadFinished, &window, [&, index] {
            if (loaded[index])
                return;
            loaded[index] = true;
            if (--pending == 0 && !showEach)
                finish();
            if (waitingForLoad && int(index) == shown) {
                waitingForLoad = false;
                showNext();
            }
        });
        view->load(QUrl::fromUserInput(file, QDir::currentPath()));
    }
    if (showEach)
        showNext();
    return app.exec();
}
