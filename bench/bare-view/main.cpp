// The reference program for the start-up bench: the least a program must do
// to show a web page in a window that covers the work area, with the page's
// title as the caption. The engine sets up its shared graphics context by
// itself, so nothing is done before QApplication.
//
// Further arguments load in background views made after the window is shown,
// as a tabbed browser keeps its other tabs, for the memory figures.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto url = [](const QString &arg) { return QUrl::fromUserInput(arg, QDir::currentPath()); };

    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::titleChanged, &view, &QWidget::setWindowTitle);
    view.setGeometry(view.screen()->availableGeometry());
    view.show();
    if (!args.isEmpty())
        view.load(url(args.first()));

    QTimer::singleShot(0, &view, [&] {
        for (const QString &arg : args.mid(1)) {
            auto *background = new QWebEngineView(&view); // a child made after show() stays hidden
            background->load(url(arg));
        }
    });
    return app.exec();
}
