// Saves what an X window shows, as the X server has it, to a PNG file; a
// window id of 0 is the whole screen, and a rectangle of it may be given.
//   xgrab WINDOW-ID FILE.png [X Y WIDTH HEIGHT]      (run on the xcb platform)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3 && args.size() != 7) {
        err << "usage: xgrab WINDOW-ID FILE.png [X Y WIDTH HEIGHT]\n";
        return 2;
    }
    bool ok = false;
    const WId id = args.at(1).toULongLong(&ok, 0);
    int rect[4] = {0, 0, -1, -1};
    for (int i = 0; ok && args.size() == 7 && i < 4; ++i) rect[i] = args.at(3 + i).toInt(&ok);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) {
        err << "xgrab: no such window or rectangle, or no screen\n";
        return 2;
    }
    const QPixmap shot = screen->grabWindow(id, rect[0], rect[1], rect[2], rect[3]);
    if (shot.isNull() || !shot.save(args.at(2), "PNG")) {
        err << "xgrab: could not grab or save\n";
        return 1;
    }
    return 0;
}
