#include "platform/PngWriter.h"

#include <QIODevice>
#include <QImage>
#include <QString>
#include <QtConcurrent/QtConcurrentMap>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Captures and exports are written while the user waits (for the preview,
// for the saved file), so this writer trades file size for speed: one
// filter (Sub, the cheapest that still helps screen content), zlib level 1,
// and the picture cut into bands of rows that are filtered and compressed on
// all cores at once. Each band is a raw deflate stream of its own; every band
// but the last ends on a byte boundary with an empty stored block (a sync
// flush) and without the final-block mark, so the bands laid end to end are
// one valid deflate stream. It is wrapped in the zlib header and the Adler-32
// of all the filtered rows (combined from the bands'), each band in an IDAT
// chunk of its own. A band starts without the previous band's history, which
// costs a little size, not correctness.
//
// Pixels are read straight from the QImage (B, G, R, A in memory on
// little-endian hosts); an opaque picture is written as RGB whether its
// format carries alpha or not (opaque premultiplied pixels are straight).

namespace {

constexpr int kChannelsRgb = 3;
constexpr int kChannelsRgba = 4;
// About this much filtered data per band: enough to keep zlib efficient,
// small enough for dozens of bands to share out among the cores.
constexpr qsizetype kBandBytes = 512 * 1024;

struct Band
{
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
    qsizetype filteredBytes = 0;
    bool ok = false;
};

// True when some pixel is not fully opaque.
bool hasTransparency(const QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return true;
        }
    }
    return false;
}

// One row of 32-bit pixels as PNG's filter byte 1 (Sub) and the differences
// of each byte from the same byte of the pixel to its left.
void filterRow(const QRgb *pixels, int width, bool withAlpha, uchar *out)
{
    *out++ = 1;
    uchar r0 = 0, g0 = 0, b0 = 0, a0 = 0;
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        const uchar r = uchar(qRed(p)), g = uchar(qGreen(p)), b = uchar(qBlue(p));
        *out++ = uchar(r - r0);
        *out++ = uchar(g - g0);
        *out++ = uchar(b - b0);
        r0 = r;
        g0 = g;
        b0 = b;
        if (withAlpha) {
            const uchar a = uchar(qAlpha(p));
            *out++ = uchar(a - a0);
            a0 = a;
        }
    }
}

void encodeBand(const QImage &pixels, bool withAlpha, Band &band)
{
    const int channels = withAlpha ? kChannelsRgba : kChannelsRgb;
    const qsizetype rowBytes = 1 + qsizetype(pixels.width()) * channels;
    std::vector<uchar> filtered(size_t(rowBytes * band.rows));
    for (int i = 0; i < band.rows; ++i)
        filterRow(reinterpret_cast<const QRgb *>(pixels.constScanLine(band.firstRow + i)), pixels.width(), withAlpha,
                  filtered.data() + rowBytes * i);
    band.filteredBytes = qsizetype(filtered.size());
    band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), uInt(filtered.size()));

    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // The bound covers the finished stream; a sync flush adds an empty stored block.
    band.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size()))) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = uInt(filtered.size());
    const int flush = band.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(band.deflated.data()) + stream.total_out;
        stream.avail_out = uInt(band.deflated.size() - qsizetype(stream.total_out));
        const int result = deflate(&stream, flush);
        if (band.last ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0)) {
            band.ok = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            break;
        band.deflated.resize(band.deflated.size() * 2);
    }
    band.deflated.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
}

void putUint32(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
QByteArray chunk(const char type[4], const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 12);
    putUint32(out, quint32(data.size()));
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    putUint32(out, quint32(crc));
    return out;
}

} // namespace

namespace PngWriter {

bool write(const QImage &image, QIODevice *device, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("There is no image to write."));
    if (!device || !device->isWritable())
        return fail(QStringLiteral("The PNG file is not open for writing."));

    QImage pixels;
    bool withAlpha = false;
    if (image.format() == QImage::Format_RGB32) {
        pixels = image;
    } else if (!image.hasAlphaChannel()) {
        pixels = image.convertToFormat(QImage::Format_RGB32);
    } else {
        const bool direct =
            image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
        const QImage argb = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
        withAlpha = hasTransparency(argb);
        // Straight alpha in the file: premultiplied pixels are converted
        // only when some are not opaque.
        pixels = withAlpha && argb.format() != QImage::Format_ARGB32 ? argb.convertToFormat(QImage::Format_ARGB32)
                                                                      : argb;
    }
    if (pixels.isNull())
        return fail(QStringLiteral("The image could not be prepared for writing."));

    const qsizetype rowBytes = 1 + qsizetype(pixels.width()) * (withAlpha ? kChannelsRgba : kChannelsRgb);
    const int bandRows = int(std::clamp<qsizetype>(kBandBytes / rowBytes, 1, pixels.height()));
    std::vector<Band> bands;
    for (int row = 0; row < pixels.height(); row += bandRows) {
        Band band;
        band.firstRow = row;
        band.rows = std::min(bandRows, pixels.height() - row);
        band.last = row + band.rows == pixels.height();
        bands.push_back(std::move(band));
    }
    QtConcurrent::blockingMap(bands, [&pixels, withAlpha](Band &band) { encodeBand(pixels, withAlpha, band); });

    uLong adler = adler32(0, nullptr, 0);
    for (const Band &band : bands) {
        if (!band.ok)
            return fail(QStringLiteral("The PNG data could not be compressed."));
        adler = adler32_combine(adler, band.adler, z_off_t(band.filteredBytes));
    }

    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    putUint32(ihdr, quint32(pixels.width()));
    putUint32(ihdr, quint32(pixels.height()));
    // 8 bits per sample, RGB (2) or RGBA (6), deflate, adaptive filtering, no interlace.
    ihdr.append(char(8)).append(char(withAlpha ? 6 : 2)).append(char(0)).append(char(0)).append(char(0));
    header.append(chunk("IHDR", ihdr));

    // The zlib header of a level 1 stream with a 32 KiB window, and its end: the Adler-32.
    bands.front().deflated.prepend(QByteArray("\x78\x01", 2));
    putUint32(bands.back().deflated, quint32(adler));

    auto put = [device](const QByteArray &bytes) {
        return device->write(bytes) == bytes.size();
    };
    bool written = put(header);
    for (const Band &band : bands) {
        if (written)
            written = put(chunk("IDAT", band.deflated));
    }
    if (written)
        written = put(chunk("IEND", QByteArray()));
    if (!written) {
        const QString reason = device->errorString();
        return fail(reason.isEmpty() ? QStringLiteral("The PNG data could not be written.") : reason);
    }
    return true;
}

} // namespace PngWriter
