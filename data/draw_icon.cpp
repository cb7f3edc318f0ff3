// Draws the program's icon, an SVG picture, into a PNG picture at each size a window icon is
// given, as the program would draw it, so that the program shows its icon without loading the
// SVG library at start.
//
//   draw_icon ICON.svg FOLDER SIDE...   writes FOLDER/SIDE.png for each SIDE

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: draw_icon ICON.svg FOLDER SIDE...\n");
        return 2;
    }
    const QString folder = arguments[2];
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "draw_icon: cannot make %s\n", qPrintable(folder));
        return 1;
    }
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int side = arguments[i].toInt(&ok);
        if (!ok || side <= 0) {
            std::fprintf(stderr, "draw_icon: not a size: %s\n", qPrintable(arguments[i]));
            return 2;
        }
        QImageReader reader(arguments[1]);
        reader.setScaledSize(QSize(side, side));
        const QImage image = reader.read();
        const QString file = folder + QStringLiteral("/%1.png").arg(side);
        if (image.isNull() || !image.save(file, "PNG")) {
            std::fprintf(stderr, "draw_icon: cannot draw %s at %d: %s\n", qPrintable(arguments[1]), side,
                         qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
