// The bare reference program for benchmarks: one QWebEngineView per argument,
// nothing else. The window title follows the first view's page title, so the
// startup script can see the page has loaded the same way it does for ours.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTabWidget tabs;
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        auto *view = new QWebEngineView(&tabs);
        view->load(QUrl::fromUserInput(arg, QDir::currentPath()));
        tabs.addTab(view, arg);
        if (tabs.count() == 1)
            QObject::connect(view, &QWebEngineView::titleChanged, &tabs,
                             [&tabs](const QString &title) { tabs.setWindowTitle(title); });
    }
    tabs.resize(1024, 700);
    tabs.show();
    return app.exec();
}
