// Writes the coverage of every symbol at the sizes the views draw most as
// C++ data:
//
//   velmorax_symbol_masks <header to write> <symbol.svg>...
//
// Each SVG is drawn as the program draws it (SymbolRaster::render) and only
// its alpha is kept; the program colours it at draw time.

#include "canvas/SymbolRaster.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace {

const int kSizes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 32};

QByteArray identifier(const QByteArray &name, int pixels)
{
    QByteArray id = "mask_" + name + '_' + QByteArray::number(pixels);
    for (char &c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return id;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <header to write> <symbol.svg>...\n", argv[0]);
        return 2;
    }
    std::vector<QString> files;
    for (int i = 2; i < argc; ++i)
        files.push_back(QString::fromLocal8Bit(argv[i]));
    // The program looks the masks up by name, then size, in this order.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).completeBaseName().toLatin1() < QFileInfo(b).completeBaseName().toLatin1();
    });

    QByteArray header = "// Written by velmorax_symbol_masks from resources/symbols; do not edit.\n"
                        "// The coverage of each symbol, one byte a pixel, as the program draws it.\n"
                        "#pragma once\n\n"
                        "#include <QtGlobal>\n\n"
                        "namespace SymbolMaskData {\n\n";
    QByteArray sizes = "const int sizes[] = {";
    for (int pixels : kSizes)
        sizes += QByteArray::number(pixels) + ", ";
    header += sizes + "};\n\n";
    QByteArray table = "struct Mask\n{\n    const char *name;\n    int pixels;\n    const uchar *alpha;\n};\n\n"
                       "const Mask masks[] = {\n";
    for (const QString &file : files) {
        const QByteArray name = QFileInfo(file).completeBaseName().toLatin1();
        for (int pixels : kSizes) {
            const QImage image = SymbolRaster::render(file, pixels);
            if (image.isNull()) {
                std::fprintf(stderr, "cannot draw %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray id = identifier(name, pixels);
            header += "const uchar " + id + "[] = {";
            int column = 0;
            for (int y = 0; y < pixels; ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < pixels; ++x) {
                    if (column++ % 24 == 0)
                        header += "\n   ";
                    header += ' ' + QByteArray::number(qAlpha(row[x])) + ',';
                }
            }
            header += "\n};\n";
            table += "    {\"" + name + "\", " + QByteArray::number(pixels) + ", " + id + "},\n";
        }
    }
    header += '\n' + table + "};\n\n} // namespace SymbolMaskData\n";

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(header) != header.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
