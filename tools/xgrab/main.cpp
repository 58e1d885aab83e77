// Saves what an X window shows, as the X server has it, to a PNG file.
//   xgrab WINDOW-ID FILE.png      (run on the xcb platform)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: xgrab WINDOW-ID FILE.png\n";
        return 2;
    }
    bool ok = false;
    const WId id = args.at(1).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) {
        err << "xgrab: no such window or no screen\n";
        return 2;
    }
    const QPixmap shot = screen->grabWindow(id);
    if (shot.isNull() || !shot.save(args.at(2), "PNG")) {
        err << "xgrab: could not grab or save\n";
        return 1;
    }
    return 0;
}
