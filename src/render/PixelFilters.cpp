#include "render/PixelFilters.h"

#include "render/ExportBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kBoxes = 3;

// Box radii of three box blurs approximating a Gaussian of `sigma`.
std::array<int, kBoxes> boxRadii(qreal sigma)
{
    std::array<int, kBoxes> radii{0, 0, 0};
    if (!(sigma > 0) || !std::isfinite(sigma))
        return radii;
    // Bounded: nothing is ever blurred further than this many pixels.
    sigma = std::min<qreal>(sigma, 4096.0);
    const double ideal = std::sqrt(12.0 * sigma * sigma / kBoxes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double idealCount = (12.0 * sigma * sigma - kBoxes * lower * lower - 4.0 * kBoxes * lower
                               - 3.0 * kBoxes)
        / (-4.0 * lower - 4.0);
    const int count = static_cast<int>(std::lround(idealCount));
    for (int i = 0; i < kBoxes; ++i)
        radii[i] = ((i < count ? lower : upper) - 1) / 2;
    return radii;
}

QImage premultipliedCopyOf(const QImage &source)
{
    if (source.format() == QImage::Format_ARGB32_Premultiplied)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Rounded division by a fixed length through a 24-bit reciprocal; the same
// arithmetic runs for a region and for the whole image.
struct Divider
{
    explicit Divider(int length)
        : multiplier((std::uint64_t(1) << 24) / std::uint64_t(length))
        , exact(length)
    {
    }
    std::uint32_t operator()(std::uint32_t sum) const
    {
        return std::uint32_t((std::uint64_t(sum) * multiplier + (std::uint64_t(1) << 23)) >> 24);
    }
    std::uint64_t multiplier;
    int exact;
};

// Pixels held as four 8-bit channels in one 32-bit word (ARGB32 order).
inline std::uint32_t channel(std::uint32_t pixel, int c)
{
    return (pixel >> (8 * c)) & 0xff;
}

// Runs fn(begin, end) over [0, count) in contiguous slices, on several
// threads for large pictures. Every slice computes exactly what one pass over
// the whole range would, so the result does not depend on the split.
void forSlices(int count, std::size_t workPerItem, const std::function<void(int, int)> &fn)
{
    const std::size_t total = std::size_t(count) * workPerItem;
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads =
        total < (std::size_t(1) << 19) || ExportBands::sharingCores() ? 1 : std::min({hardware, 8, count});
    if (threads <= 1) {
        fn(0, count);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(threads) - 1);
    const int slice = (count + threads - 1) / threads;
    try {
        for (int t = 1; t < threads; ++t) {
            const int begin = t * slice, end = std::min(count, begin + slice);
            if (begin < end)
                workers.emplace_back(fn, begin, end);
        }
    } catch (const std::system_error &) {
        // No more threads: the remaining slices run here.
        for (std::size_t t = workers.size() + 1; t < std::size_t(threads); ++t) {
            const int begin = int(t) * slice, end = std::min(count, begin + slice);
            if (begin < end)
                fn(begin, end);
        }
    }
    fn(0, std::min(count, slice));
    for (std::thread &worker : workers)
        worker.join();
}

// The four 8-bit channels of a pixel spread into 16-bit lanes of one word:
// sums of up to 257 pixels stay inside their lanes (radii up to 128), so
// one addition and one subtraction move a running box sum of all four.
inline std::uint64_t spread(std::uint32_t pixel)
{
    return std::uint64_t(pixel & 0xff) | (std::uint64_t(pixel & 0xff00) << 8)
        | (std::uint64_t(pixel & 0xff0000) << 16) | (std::uint64_t(pixel & 0xff000000) << 24);
}

inline std::uint32_t packedMean(std::uint64_t sum, const Divider &divide)
{
    return divide(std::uint32_t(sum & 0xffff)) | (divide(std::uint32_t((sum >> 16) & 0xffff)) << 8)
        | (divide(std::uint32_t((sum >> 32) & 0xffff)) << 16) | (divide(std::uint32_t(sum >> 48)) << 24);
}

constexpr int kPackedRadius = 128;

// One box pass along rows: `out` gets, for columns [from, to) of every row,
// the mean of `in` over 2r + 1 columns around them, reads clamped to the
// row. Columns outside [from, to) are left as they are: a later pass that
// reads only the span it needs never sees them.
void horizontalBox(const std::vector<std::uint32_t> &in, std::vector<std::uint32_t> &out, int w, int h, int r,
                   int from, int to)
{
    if (r <= 0) {
        out = in;
        return;
    }
    const Divider divide(2 * r + 1);
    forSlices(h, std::size_t(to - from), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t *row = in.data() + std::size_t(y) * w;
            std::uint32_t *dst = out.data() + std::size_t(y) * w;
            if (r <= kPackedRadius) {
                std::uint64_t sum = 0;
                for (int i = from - r; i <= from + r; ++i)
                    sum += spread(row[std::clamp(i, 0, w - 1)]);
                for (int x = from; x < to; ++x) {
                    dst[x] = packedMean(sum, divide);
                    sum += spread(row[std::min(x + r + 1, w - 1)]);
                    sum -= spread(row[std::clamp(x - r, 0, w - 1)]);
                }
                continue;
            }
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int i = from - r; i <= from + r; ++i) {
                const std::uint32_t p = row[std::clamp(i, 0, w - 1)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += channel(p, c);
            }
            for (int x = from; x < to; ++x) {
                dst[x] = divide(sum[0]) | (divide(sum[1]) << 8) | (divide(sum[2]) << 16)
                    | (divide(sum[3]) << 24);
                const std::uint32_t add = row[std::min(x + r + 1, w - 1)];
                const std::uint32_t sub = row[std::clamp(x - r, 0, w - 1)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += channel(add, c) - channel(sub, c);
            }
        }
    });
}

// One box pass along columns, for rows [top, bottom) of columns [from, to)
// only; reads clamp to the picture's rows.
void verticalBox(const std::vector<std::uint32_t> &in, std::vector<std::uint32_t> &out, int w, int h, int r,
                 int from, int to, int top, int bottom)
{
    if (r <= 0) {
        out = in;
        return;
    }
    const Divider divide(2 * r + 1);
    auto rowAt = [&](int y) { return in.data() + std::size_t(std::clamp(y, 0, h - 1)) * w; };
    forSlices(to - from, std::size_t(bottom - top), [&](int first, int last) {
        const int x0 = from + first, x1 = from + last;
        if (r <= kPackedRadius) {
            std::vector<std::uint64_t> sums(std::size_t(x1 - x0), 0);
            for (int i = top - r; i <= top + r; ++i) {
                const std::uint32_t *row = rowAt(i);
                for (int x = x0; x < x1; ++x)
                    sums[std::size_t(x - x0)] += spread(row[x]);
            }
            for (int y = top; y < bottom; ++y) {
                std::uint32_t *dst = out.data() + std::size_t(y) * w;
                const std::uint32_t *add = rowAt(y + r + 1);
                const std::uint32_t *sub = rowAt(y - r);
                for (int x = x0; x < x1; ++x) {
                    std::uint64_t &sum = sums[std::size_t(x - x0)];
                    dst[x] = packedMean(sum, divide);
                    sum += spread(add[x]);
                    sum -= spread(sub[x]);
                }
            }
            return;
        }
        std::vector<std::uint32_t> sums(std::size_t(x1 - x0) * 4, 0);
        for (int i = top - r; i <= top + r; ++i) {
            const std::uint32_t *row = rowAt(i);
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sums[std::size_t(x - x0) * 4 + c] += channel(row[x], c);
        }
        for (int y = top; y < bottom; ++y) {
            std::uint32_t *dst = out.data() + std::size_t(y) * w;
            const std::uint32_t *add = rowAt(y + r + 1);
            const std::uint32_t *sub = rowAt(y - r);
            for (int x = x0; x < x1; ++x) {
                std::uint32_t *sum = sums.data() + std::size_t(x - x0) * 4;
                dst[x] = divide(sum[0]) | (divide(sum[1]) << 8) | (divide(sum[2]) << 16)
                    | (divide(sum[3]) << 24);
                for (int c = 0; c < 4; ++c)
                    sum[c] += channel(add[x], c) - channel(sub[x], c);
            }
        }
    });
}

} // namespace

namespace PixelFilters {

int blurReach(qreal sigma)
{
    const auto radii = boxRadii(sigma);
    return radii[0] + radii[1] + radii[2];
}

QImage pixelate(const QImage &input, qreal cellSize, const QRect &requested)
{
    if (input.isNull() || !std::isfinite(cellSize))
        return {};
    const QRect region = requested.intersected(input.rect());
    if (region.isEmpty())
        return {};
    const QImage source = premultipliedCopyOf(input);
    if (source.isNull())
        return {};
    QImage result(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    const long long cellLong = std::max<long long>(1, std::llround(std::min<qreal>(cellSize, 1e9)));
    const int cell = int(std::min<long long>(cellLong, std::max(source.width(), source.height())));

    const int firstCellX = region.left() / cell, lastCellX = region.right() / cell;
    const int firstCellY = region.top() / cell, lastCellY = region.bottom() / cell;
    for (int cy = firstCellY; cy <= lastCellY; ++cy) {
        const int y0 = cy * cell, y1 = std::min(y0 + cell, source.height());
        for (int cx = firstCellX; cx <= lastCellX; ++cx) {
            const int x0 = cx * cell, x1 = std::min(x0 + cell, source.width());
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const auto *row = reinterpret_cast<const std::uint32_t *>(source.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += channel(row[x], c);
            }
            const std::uint64_t count = std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0);
            std::uint32_t mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= std::uint32_t((sum[c] * 2 + count) / (count * 2)) << (8 * c);
            // Write the part of this cell that lies inside the region.
            const int wy0 = std::max(y0, region.top()), wy1 = std::min(y1, region.bottom() + 1);
            const int wx0 = std::max(x0, region.left()), wx1 = std::min(x1, region.right() + 1);
            for (int y = wy0; y < wy1; ++y) {
                auto *dst = reinterpret_cast<std::uint32_t *>(result.scanLine(y - region.top()));
                std::fill(dst + (wx0 - region.left()), dst + (wx1 - region.left()), mean);
            }
        }
    }
    return result;
}

QImage pixelate(const QImage &source, qreal cellSize)
{
    return pixelate(source, cellSize, source.rect());
}

QImage gaussianBlur(const QImage &input, qreal sigma, const QRect &requested)
{
    if (input.isNull() || std::isnan(sigma))
        return {};
    const QRect region = requested.intersected(input.rect());
    if (region.isEmpty())
        return {};
    const QImage source = premultipliedCopyOf(input);
    if (source.isNull())
        return {};
    const auto radii = boxRadii(sigma);
    const int reach = radii[0] + radii[1] + radii[2];

    // Work area: the region grown by the kernel's whole reach, inside the
    // image. Inside the region every pass then reads only pixels it would
    // also read when the whole image is filtered: reads clamp at the work
    // area's edges, which are either the image's own edges (the same clamp)
    // or at least `reach` pixels away from the region (what such a clamp
    // disturbs never travels that far in three passes).
    const QRect work = region.adjusted(-reach, -reach, reach, reach).intersected(source.rect());
    const int w = work.width(), h = work.height();
    std::vector<std::uint32_t> a, b;
    try {
        a.resize(std::size_t(w) * h);
        b.resize(std::size_t(w) * h);
    } catch (const std::bad_alloc &) {
        return {};
    }
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(source.constScanLine(work.top() + y));
        std::copy(row + work.left(), row + work.left() + w, a.begin() + std::ptrdiff_t(y) * w);
    }
    // Each pass computes only what the passes after it read: the region
    // grown by their remaining reach. The rows of every horizontal pass are
    // all read by the vertical ones; the vertical passes need only the
    // region's columns.
    const int ox = region.left() - work.left(), oy = region.top() - work.top();
    int remaining = reach;
    for (int r : radii) {
        remaining -= r;
        horizontalBox(a, b, w, h, r, std::max(0, ox - remaining), std::min(w, ox + region.width() + remaining));
        std::swap(a, b);
    }
    remaining = reach;
    for (int r : radii) {
        remaining -= r;
        verticalBox(a, b, w, h, r, ox, ox + region.width(), std::max(0, oy - remaining),
                    std::min(h, oy + region.height() + remaining));
        std::swap(a, b);
    }

    QImage result(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    for (int y = 0; y < region.height(); ++y) {
        const std::uint32_t *src = a.data() + std::size_t(y + oy) * w + ox;
        std::copy(src, src + region.width(), reinterpret_cast<std::uint32_t *>(result.scanLine(y)));
    }
    return result;
}

QImage gaussianBlur(const QImage &source, qreal sigma)
{
    return gaussianBlur(source, sigma, source.rect());
}

} // namespace PixelFilters
