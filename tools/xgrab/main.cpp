// Saves what an X window shows, as the X server has it, to a PNG file; a
// window id of 0 is the whole screen, and a rectangle of it may be given.
// For a shell test that compares a region before and after, it prints
// instead a digest of the rectangle's pixels, or how many of them are of one
// colour exactly.
//   xgrab WINDOW-ID FILE.png [X Y WIDTH HEIGHT]      (run on the xcb platform)
//   xgrab --hash WINDOW-ID X Y WIDTH HEIGHT
//   xgrab --count RRGGBB WINDOW-ID X Y WIDTH HEIGHT
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <optional>

namespace {

// The pixels alone, row by row: a digest of the padded buffer would depend
// on the scan line's alignment.
QByteArray digestOf(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto rowBytes = static_cast<qsizetype>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    }
    return hash.result().toHex();
}

qint64 countOf(const QImage& image, QRgb colour) {
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(row[x]) == qRed(colour) && qGreen(row[x]) == qGreen(colour) &&
                qBlue(row[x]) == qBlue(colour)) {
                ++n;
            }
        }
    }
    return n;
}

std::optional<QRgb> colourOf(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.size() != 6) return std::nullopt;
    return qRgb(qRed(value), qGreen(value), qBlue(value));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);

    enum class Mode { Save, Hash, Count } mode = Mode::Save;
    std::optional<QRgb> colour;
    if (!args.isEmpty() && args.first() == QLatin1String("--hash")) {
        mode = Mode::Hash;
        args.removeFirst();
    } else if (args.size() >= 2 && args.first() == QLatin1String("--count")) {
        mode = Mode::Count;
        colour = colourOf(args.at(1));
        args.remove(0, 2);
    }
    const bool sizeOk =
        mode == Mode::Save ? (args.size() == 2 || args.size() == 6) : args.size() == 5;
    if (!sizeOk || (mode == Mode::Count && !colour)) {
        err << "usage: xgrab WINDOW-ID FILE.png [X Y WIDTH HEIGHT]\n"
               "       xgrab --hash WINDOW-ID X Y WIDTH HEIGHT\n"
               "       xgrab --count RRGGBB WINDOW-ID X Y WIDTH HEIGHT\n";
        return 2;
    }
    const qsizetype first = mode == Mode::Save ? 2 : 1;  // where the rectangle starts
    bool ok = false;
    const WId id = args.at(0).toULongLong(&ok, 0);
    int rect[4] = {0, 0, -1, -1};
    for (int i = 0; ok && first + 4 <= args.size() && i < 4; ++i) {
        rect[i] = args.at(first + i).toInt(&ok);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) {
        err << "xgrab: no such window or rectangle, or no screen\n";
        return 2;
    }
    const QPixmap shot = screen->grabWindow(id, rect[0], rect[1], rect[2], rect[3]);
    if (shot.isNull()) {
        err << "xgrab: could not grab\n";
        return 1;
    }
    switch (mode) {
        case Mode::Save:
            if (!shot.save(args.at(1), "PNG")) {
                err << "xgrab: could not save\n";
                return 1;
            }
            break;
        case Mode::Hash:
            out << digestOf(shot.toImage().convertToFormat(QImage::Format_RGB32)) << '\n';
            break;
        case Mode::Count:
            out << countOf(shot.toImage().convertToFormat(QImage::Format_RGB32), *colour) << '\n';
            break;
    }
    return 0;
}
