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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    // Small pictures (every panel shadow of a window) stay on this thread and
    // never ask for the number of cores: glibc reads it from /sys each time.
    if (total < (std::size_t(1) << 19) || ExportBands::sharingCores()) {
        fn(0, count);
        return;
    }
    static const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min({hardware, 8, count});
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

// Box radii up to this keep a box's sum of 8-bit values, plus the rounding
// term, inside 16 bits: 255 * (2r + 1) + r < 65536.
constexpr int kNarrowRadius = 126;

// The rounded mean of a box of 2r + 1 values from their sum, for radii up to
// kNarrowRadius: ((sum + r) * m) >> 16 with m = ceil(65536 / (2r + 1)), the
// same in the vector and the scalar code. It may land one level above the
// exact rounding, never outside 0...255.
struct NarrowMean
{
    explicit NarrowMean(int r)
        : half(std::uint16_t(r))
        , multiplier(std::uint16_t((65536 + 2 * r) / (2 * r + 1)))
    {
    }
    std::uint8_t operator()(std::uint16_t sum) const
    {
        const std::uint32_t q = (std::uint32_t(std::uint16_t(sum + half)) * multiplier) >> 16;
        return std::uint8_t(std::min<std::uint32_t>(q, 255));
    }
    std::uint16_t half;
    std::uint16_t multiplier;
};

// One box pass along the columns of a w × h picture, for columns [from, to)
// and rows [top, bottom) only (reads clamp to the picture's rows); the rest
// of `out` is left as it is. A later pass reads only the span it needs.
void verticalBox(const std::vector<std::uint32_t> &in, std::vector<std::uint32_t> &out, int w, int h, int r,
                 int from, int to, int top, int bottom)
{
    if (r <= 0) {
        out = in;
        return;
    }
    const auto rowAt = [&](int y) { return in.data() + std::size_t(std::clamp(y, 0, h - 1)) * w; };
    if (r <= kNarrowRadius) {
        // Every channel byte is a lane of its own: a running 16-bit sum per
        // byte of the span, moved by one row added and one removed.
        const NarrowMean mean(r);
        forSlices(to - from, std::size_t(bottom - top), [&](int first, int last) {
            const std::size_t b0 = std::size_t(from + first) * 4, n = std::size_t(last - first) * 4;
            std::vector<std::uint16_t> sums(n, 0);
            for (int i = top - r; i <= top + r; ++i) {
                const auto *row = reinterpret_cast<const std::uint8_t *>(rowAt(i)) + b0;
                for (std::size_t k = 0; k < n; ++k)
                    sums[k] = std::uint16_t(sums[k] + row[k]);
            }
            for (int y = top; y < bottom; ++y) {
                auto *dst = reinterpret_cast<std::uint8_t *>(out.data() + std::size_t(y) * w) + b0;
                const auto *add = reinterpret_cast<const std::uint8_t *>(rowAt(y + r + 1)) + b0;
                const auto *sub = reinterpret_cast<const std::uint8_t *>(rowAt(y - r)) + b0;
                std::size_t k = 0;
#ifdef __SSE2__
                const __m128i zero = _mm_setzero_si128();
                const __m128i half = _mm_set1_epi16(short(mean.half));
                const __m128i multiplier = _mm_set1_epi16(short(mean.multiplier));
                for (; k + 16 <= n; k += 16) {
                    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums.data() + k));
                    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums.data() + k + 8));
                    const __m128i meanLow = _mm_mulhi_epu16(_mm_add_epi16(low, half), multiplier);
                    const __m128i meanHigh = _mm_mulhi_epu16(_mm_add_epi16(high, half), multiplier);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), _mm_packus_epi16(meanLow, meanHigh));
                    const __m128i plus = _mm_loadu_si128(reinterpret_cast<const __m128i *>(add + k));
                    const __m128i minus = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sub + k));
                    low = _mm_sub_epi16(_mm_add_epi16(low, _mm_unpacklo_epi8(plus, zero)),
                                        _mm_unpacklo_epi8(minus, zero));
                    high = _mm_sub_epi16(_mm_add_epi16(high, _mm_unpackhi_epi8(plus, zero)),
                                         _mm_unpackhi_epi8(minus, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(sums.data() + k), low);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(sums.data() + k + 8), high);
                }
#endif
                for (; k < n; ++k) {
                    dst[k] = mean(sums[k]);
                    sums[k] = std::uint16_t(sums[k] + add[k] - sub[k]);
                }
            }
        });
        return;
    }
    const Divider divide(2 * r + 1);
    forSlices(to - from, std::size_t(bottom - top), [&](int first, int last) {
        const int x0 = from + first, x1 = from + last;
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

// `out` (h × w) gets `in` (w × h) with rows and columns swapped, in tiles
// that stay in the cache.
void transpose(const std::vector<std::uint32_t> &in, std::vector<std::uint32_t> &out, int w, int h)
{
    constexpr int tile = 32;
    const int tileRows = (h + tile - 1) / tile;
    forSlices(tileRows, std::size_t(w) * tile, [&](int first, int last) {
        for (int y0 = first * tile; y0 < std::min(h, last * tile); y0 += tile) {
            for (int x0 = 0; x0 < w; x0 += tile) {
                const int y1 = std::min(h, y0 + tile), x1 = std::min(w, x0 + tile);
                for (int x = x0; x < x1; ++x) {
                    std::uint32_t *column = out.data() + std::size_t(x) * h;
                    for (int y = y0; y < y1; ++y)
                        column[y] = in[std::size_t(y) * w + x];
                }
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
    // The horizontal passes run down the columns of the swapped picture.
    // Each pass computes only what the passes after it read: the region
    // grown by their remaining reach. The rows of every horizontal pass are
    // all read by the vertical ones; the vertical passes need only the
    // region's columns.
    const int ox = region.left() - work.left(), oy = region.top() - work.top();
    transpose(a, b, w, h);
    std::swap(a, b);
    int remaining = reach;
    for (int r : radii) {
        remaining -= r;
        verticalBox(a, b, h, w, r, 0, h, std::max(0, ox - remaining), std::min(w, ox + region.width() + remaining));
        std::swap(a, b);
    }
    transpose(a, b, h, w);
    std::swap(a, b);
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
