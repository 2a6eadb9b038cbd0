// Writes the pictures of the built-in wallpapers' sidebar tiles as C++ data:
//
//   velmorax_wallpaper_tiles <wallpaper folder> <header to write>
//
// Each wallpaper of the catalogue is read from <folder>/<fileName>.png the
// way the sidebar reads it for its tile (PictureFileReader::readScaledDown at
// thumbnailSide), so the program can show the tiles in its first frame
// without decoding the large pictures first.

#include "model/PictureFileReader.h"
#include "model/WallpaperPreset.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cctype>
#include <cstdio>

namespace {

QByteArray identifier(const QString &fileName)
{
    QByteArray name = fileName.toLatin1();
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return "tile_" + name;
}

// One picture as an array of 32-bit words, row after row (bytesPerLine is
// a whole number of words for every 32-bit format).
QByteArray pictureData(const QByteArray &name, const QImage &image)
{
    QByteArray out = "alignas(16) const quint32 " + name + "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.bytesPerLine() / 4; ++x) {
            if (column++ % 8 == 0)
                out += "\n   ";
            out += " 0x" + QByteArray::number(row[x], 16).rightJustified(8, '0') + ',';
        }
    }
    out += "\n};\n\n";
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <wallpaper folder> <header to write>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString headerPath = QString::fromLocal8Bit(argv[2]);

    QByteArray header =
        "// Written by velmorax_wallpaper_tiles from the built-in wallpapers; do not edit.\n"
        "// Each tile's picture as the sidebar reads it from the wallpaper's file.\n"
        "#pragma once\n\n"
        "#include <QImage>\n"
        "#include <QtGlobal>\n\n"
        "namespace WallpaperTileData {\n\n";
    QByteArray table = "struct Picture\n{\n    const char *fileName;\n    int width;\n    int height;\n"
                       "    int bytesPerLine;\n    QImage::Format format;\n    const quint32 *words;\n};\n\n"
                       "const Picture pictures[] = {\n";
    for (const WallpaperPreset &wallpaper : WallpaperPreset::presets()) {
        const QString path = folder + QLatin1Char('/') + wallpaper.fileName + QStringLiteral(".png");
        const QImage image = PictureFileReader::readScaledDown(path, PictureFileReader::thumbnailSide);
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        if (image.depth() != 32) {
            std::fprintf(stderr, "%s reads as a %d-bit picture; only 32-bit pictures are written\n",
                         qPrintable(path), image.depth());
            return 1;
        }
        const QByteArray name = identifier(wallpaper.fileName);
        header += pictureData(name, image);
        table += "    {\"" + wallpaper.fileName.toLatin1() + "\", " + QByteArray::number(image.width()) + ", "
            + QByteArray::number(image.height()) + ", " + QByteArray::number(image.bytesPerLine())
            + ", QImage::Format(" + QByteArray::number(int(image.format())) + "), " + name + "},\n";
    }
    header += table + "};\n\n} // namespace WallpaperTileData\n";

    QFile out(headerPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != header.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(headerPath));
        return 1;
    }
    return 0;
}
