// Renders the application icon (velmorax.svg) into the freedesktop icon
// theme layout: hicolor/<n>x<n>/apps/velmorax.png for every size the theme
// standard names for applications, and hicolor/scalable/apps/velmorax.svg.
//
//   velmorax_icon_generator <velmorax.svg> <output icons folder>
//
// With --pixels it writes instead a C++ header holding the icon's pixels at
// the window-icon sizes (16, 32, 64, 128), premultiplied ARGB, so the program
// sets its window icon at start without reading an SVG or a picture file:
//
//   velmorax_icon_generator --pixels <velmorax.svg> <output header>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Draws the whole SVG over a size × size square image; the premultiplied format matches what the
// generated header promises.
QImage render(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the parts the SVG leaves
    // undrawn would hold leftover bytes instead of transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // Ends painting before the image is returned, so the copy holds every finished stroke.
    painter.end();
    return image;
}

// Builds the whole header in memory, one pxN array per size followed by a sizes table pairing each
// side with its array, then writes it in one go; the return value becomes the exit code.
int writePixelHeader(QSvgRenderer &renderer, const QString &path)
{
    QByteArray text = "// Generated from velmorax.svg by velmorax_icon_generator --pixels.\n"
                      "#pragma once\n\n"
                      "namespace AppIconPixels {\n\n"
                      "// Premultiplied ARGB, row by row.\n";
    const int sizes[] = {16, 32, 64, 128};
    QByteArray table;
    for (const int size : sizes) {
        const QImage image = render(renderer, size);
        const QByteArray side = QByteArray::number(size);
        // The first entry gets no leading comma, so the four sizes give "{16, px16}, {32, px32},
        // {64, px64}, {128, px128}".
        table += (table.isEmpty() ? "{" : ", {") + side + ", px" + side + '}';
        text += "inline constexpr unsigned int px" + side + "[] = {";
        for (int y = 0; y < size; ++y) {
            // Each premultiplied ARGB32 pixel is one 32-bit 0xAARRGGBB word, so a row reads
            // directly as size QRgb values.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            text += "\n   ";
            for (int x = 0; x < size; ++x)
                text += " 0x" + QByteArray::number(line[x], 16) + ',';
        }
        text += "\n};\n";
    }
    text += "\nstruct Size\n{\n    int side;\n    const unsigned int *pixels;\n};\n"
            "inline constexpr Size sizes[] = {" + table + "};\n\n"
            "} // namespace AppIconPixels\n";
    QFile file(path);
    // A short write counts as failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is built, since the platform plugin is chosen then; offscreen
    // needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Tested before the argc != 3 check because this form takes four arguments.
    if (argc == 4 && qstrcmp(argv[1], "--pixels") == 0) {
        QSvgRenderer renderer(QString::fromLocal8Bit(argv[2]));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        return writePixelHeader(renderer, QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <velmorax.svg> <icons folder>\n"
                             "       %s --pixels <velmorax.svg> <header>\n", argv[0], argv[0]);
        // Usage errors exit with 2, unreadable or unwritable files with 1.
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        const QImage image = render(renderer, size);
        // A failure stops at that size; PNGs already written for smaller sizes stay on disk.
        if (!out.mkpath(folder) || !image.save(out.filePath(folder + QStringLiteral("/velmorax.png")), "PNG")) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    const QString scalable = out.filePath(QStringLiteral("hicolor/scalable/apps/velmorax.svg"));
    out.mkpath(QStringLiteral("hicolor/scalable/apps"));
    // QFile::copy refuses to overwrite an existing file, so an older copy is removed first.
    QFile::remove(scalable);
    if (!QFile::copy(source, scalable)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
