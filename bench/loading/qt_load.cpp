// The generic Qt program the mascot's loading is measured against: each picture decoded by
// QImage and its outline made the usual Qt way, from a mask of the top-left pixel's colour.
// With no pictures it measures Qt's own start-up.
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    unsigned long long bytes = 0;
    unsigned long long rects = 0;
    for (int i = 1; i < argc; ++i) {
        const QImage img(QString::fromLocal8Bit(argv[i]));
        if (img.isNull()) {
            std::fprintf(stderr, "%s: unreadable\n", argv[i]);
            return 1;
        }
        const QRgb key = img.pixel(0, 0);
        const QRegion region(QBitmap::fromImage(img.createMaskFromColor(key, Qt::MaskOutColor)));
        rects += static_cast<unsigned long long>(region.rectCount());
        bytes += static_cast<unsigned long long>(img.width()) * img.height() * 4;
    }
    std::printf("%d pictures, %llu pixel bytes, %llu rectangles\n", argc - 1, bytes, rects);
    return 0;
}
