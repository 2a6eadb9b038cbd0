#include "platform/PngWriter.h"

#include <QIODevice>
#include <QImage>
#include <QString>

#include <png.h>

#include <csetjmp>
#include <vector>

// Captures are written on the capture's worker thread while the user waits
// for the preview, so this writer trades file size for speed: one filter
// (Sub, the cheapest that still helps screen content) and zlib level 1. Qt's
// own PNG writer tries every filter per row and takes several times longer on
// a full screen.
//
// Rows are handed to libpng straight from the QImage: libpng's transforms
// reorder Qt's 32-bit pixels (B, G, R, A in memory on little-endian hosts)
// and drop the unused byte, so no converted copy of the image is made.

namespace {

struct WriteState
{
    QIODevice *device = nullptr;
    QString error;
};

void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto *state = static_cast<WriteState *>(png_get_io_ptr(png));
    const auto wanted = static_cast<qint64>(length);
    if (state->device->write(reinterpret_cast<const char *>(data), wanted) != wanted) {
        state->error = state->device->errorString();
        if (state->error.isEmpty())
            state->error = QStringLiteral("The PNG data could not be written.");
        png_error(png, "write failed");
    }
}

void flushData(png_structp) {}

void reportError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<WriteState *>(png_get_error_ptr(png));
    if (state->error.isEmpty())
        state->error = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// True when some pixel is not fully opaque. A capture carries an alpha
// channel only by the format it was made in; such an image is written as
// plain RGB.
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

// The encoding itself. Everything with a destructor lives in the caller, so
// libpng's longjmp on an error skips nothing that needs cleaning up.
bool encode(const QImage &pixels, bool withAlpha, const std::vector<png_const_bytep> &rows, WriteState *state)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, reportError, ignoreWarning);
    if (!png) {
        state->error = QStringLiteral("The PNG encoder could not be created.");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state->error = QStringLiteral("The PNG encoder could not be created.");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_set_write_fn(png, state, writeData, flushData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // In memory: B, G, R, A (or the unused byte).
    png_set_bgr(png);
    if (!withAlpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    // In memory: A (or the unused byte), R, G, B.
    if (withAlpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif

    png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(rows.size()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
        pixels = image.convertToFormat(QImage::Format_ARGB32);
        withAlpha = hasTransparency(pixels);
    }
    if (pixels.isNull())
        return fail(QStringLiteral("The image could not be prepared for writing."));

    std::vector<png_const_bytep> rows(static_cast<size_t>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        rows[static_cast<size_t>(y)] = pixels.constScanLine(y);

    WriteState state;
    state.device = device;
    if (!encode(pixels, withAlpha, rows, &state))
        return fail(state.error);
    return true;
}

} // namespace PngWriter
