// Draws the app's icon into the hicolor sizes: `orlatch_icon_render <svg> <folder> <size>...`
// writes <folder>/<size>x<size>/apps/orlatch.png for each size, and the SVG itself to
// <folder>/scalable/apps/orlatch.svg.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: orlatch_icon_render <svg> <folder> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "not an SVG: %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString folder = args[2];
    const QString scalable = folder + QStringLiteral("/scalable/apps");
    QDir().mkpath(scalable);
    QFile::remove(scalable + QStringLiteral("/orlatch.svg"));
    if (!QFile::copy(args[1], scalable + QStringLiteral("/orlatch.svg")))
        return 1;
    for (const QString& sizeText : args.mid(3)) {
        const int size = sizeText.toInt();
        if (size <= 0)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter, QRectF(0, 0, size, size));
        }
        const QString dir = folder + QStringLiteral("/%1x%1/apps").arg(size);
        QDir().mkpath(dir);
        if (!image.save(dir + QStringLiteral("/orlatch.png"), "PNG"))
            return 1;
    }
    return 0;
}
