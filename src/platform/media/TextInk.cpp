#include "platform/media/TextInk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace TextInk {

namespace {

// How much darker than its difference from the background a pixel of a
// line is made: a difference of 128 levels and more is black. The line
// recogniser then reads faint text (dim grey on black, a gradient near the
// text's own colour) as surely as strong text, while the shading of a
// gradient along a strip (a few levels) stays near white. The page keeps the
// difference as it is: Tesseract's layout splits words where the gaps
// between letters are wide for the line, and letters made bolder narrow
// those gaps so far that the blank around a full stop or a bracket of a
// fixed-width font is taken for a space.
constexpr int lineGain = 2;
constexpr int pageGain = 1;

using Colour = std::array<int, 3>;

// Per-channel histograms of a patch of pixels.
struct Histograms
{
    std::array<std::array<int, 256>, 3> counts{};
    int total = 0;

    void add(int red, int green, int blue)
    {
        ++counts[0][std::size_t(red)];
        ++counts[1][std::size_t(green)];
        ++counts[2][std::size_t(blue)];
        ++total;
    }

    Colour median() const
    {
        Colour result{255, 255, 255};
        const int half = total / 2;
        for (std::size_t c = 0; c < 3; ++c) {
            int seen = 0;
            int level = 0;
            while (level < 255 && (seen += counts[c][std::size_t(level)]) <= half)
                ++level;
            result[c] = level;
        }
        return result;
    }
};

inline std::uint8_t inkOf(int red, int green, int blue, const Colour &background, int gain)
{
    const int r = std::abs(red - background[0]);
    const int g = std::abs(green - background[1]);
    const int b = std::abs(blue - background[2]);
    const int difference = (r > g ? (r > b ? r : b) : (g > b ? g : b)) * gain;
    return std::uint8_t(difference >= 255 ? 0 : 255 - difference);
}

// The channels of a pixel of an RGB32 or RGB888 row.
struct RowReader
{
    const uchar *row;
    bool packed; // RGB888

    Colour at(int x) const
    {
        if (packed)
            return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        const QRgb rgb = reinterpret_cast<const QRgb *>(row)[x];
        return {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    }
};

} // namespace

void page(const QImage &pixels, GreyPlane ink)
{
    const int width = std::min(pixels.width(), ink.width);
    const int height = std::min(pixels.height(), ink.height);
    if (width <= 0 || height <= 0)
        return;
    const int columns = (width + pageTile - 1) / pageTile;
    const int rows = (height + pageTile - 1) / pageTile;
    std::vector<Colour> tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const int top = row * pageTile;
        const int bottom = std::min(height, top + pageTile);
        for (int column = 0; column < columns; ++column) {
            const int left = column * pageTile;
            const int right = std::min(width, left + pageTile);
            Histograms histograms;
            for (int y = top; y < bottom; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
                for (int x = left; x < right; ++x)
                    histograms.add(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            }
            tiles[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = histograms.median();
        }
    }
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        std::uint8_t *out = ink.bits + std::ptrdiff_t(y) * ink.bytesPerLine;
        const Colour *tileRow = &tiles[std::size_t(y / pageTile) * std::size_t(columns)];
        for (int column = 0; column < columns; ++column) {
            const Colour background = tileRow[column];
            const int right = std::min(width, (column + 1) * pageTile);
            for (int x = column * pageTile; x < right; ++x)
                out[x] = inkOf(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), background, pageGain);
        }
    }
}

QImage line(const QImage &pixels)
{
    if (pixels.isNull())
        return {};
    const QImage source = pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_RGB888
        ? pixels
        : pixels.convertToFormat(QImage::Format_RGB32);
    const bool packed = source.format() == QImage::Format_RGB888;
    const int width = source.width();
    const int height = source.height();
    const int strip = std::max(8, height);
    const int strips = (width + strip - 1) / strip;

    std::vector<Colour> backgrounds(static_cast<std::size_t>(strips));
    for (int s = 0; s < strips; ++s) {
        Histograms histograms;
        const int right = std::min(width, (s + 1) * strip);
        for (int y = 0; y < height; ++y) {
            const RowReader row{source.constScanLine(y), packed};
            for (int x = s * strip; x < right; ++x) {
                const Colour c = row.at(x);
                histograms.add(c[0], c[1], c[2]);
            }
        }
        backgrounds[std::size_t(s)] = histograms.median();
    }

    // The background at each column: that of the strip around it, blended
    // with its neighbour's towards the neighbour's middle.
    std::vector<Colour> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double position = (x + 0.5) / strip - 0.5;
        const int first = std::clamp(int(std::floor(position)), 0, strips - 1);
        const int second = std::min(strips - 1, first + 1);
        const double t = std::clamp(position - first, 0.0, 1.0);
        for (std::size_t c = 0; c < 3; ++c)
            columns[std::size_t(x)][c] = int(std::lround(backgrounds[std::size_t(first)][c] * (1 - t)
                                                         + backgrounds[std::size_t(second)][c] * t));
    }

    QImage result(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const RowReader row{source.constScanLine(y), packed};
        uchar *out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const Colour c = row.at(x);
            out[x] = inkOf(c[0], c[1], c[2], columns[std::size_t(x)], lineGain);
        }
    }
    return result;
}

} // namespace TextInk
