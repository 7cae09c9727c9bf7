// Saves the whole screen of the X display as a PNG file:
//   screen-grab out.png
// Used by scripts/take-screenshot.sh, which runs it on a virtual display.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: screen-grab out.png\n";
        return 2;
    }
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull() || !screen.save(arguments.at(1), "PNG")) {
        QTextStream(stderr) << "screen-grab: could not grab the screen into " << arguments.at(1) << '\n';
        return 1;
    }
    return 0;
}
