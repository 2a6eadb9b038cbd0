#include "platform/media/TextInk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

    // How many of the pixels (per mille) lie within `spread` of `colour`,
    // counted on the channel where fewest do.
    int share(const Colour &colour, int spread) const
    {
        if (total == 0)
            return 0;
        int least = total;
        for (std::size_t c = 0; c < 3; ++c) {
            int near = 0;
            for (int level = std::max(0, colour[c] - spread); level <= std::min(255, colour[c] + spread); ++level)
                near += counts[c][std::size_t(level)];
            least = std::min(least, near);
        }
        return int(std::int64_t(least) * 1000 / total);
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

// The ink of a pixel by its brightness alone: how far the mean of its
// channels lies from the background's.
inline std::uint8_t brightnessInkOf(int red, int green, int blue, const Colour &background, int gain)
{
    const int difference =
        std::abs(red - background[0] + green - background[1] + blue - background[2]) * gain / 3;
    return std::uint8_t(difference >= 255 ? 0 : 255 - difference);
}

// Which way the ink of an area leans, channel by channel: the sum of its
// inked pixels' signed differences from their background. Text drawn for a
// screen with subpixel smoothing has colour fringes along its strokes, a
// channel left behind on one side of a stem and ahead on the other; judged
// by its largest channel, each fringe counts as ink as dark as the stroke,
// and small text comes out bold, its digits running together (a "1" read as
// a "2", a "4" lost). The fringes of neutral text (black, grey or white on
// a neutral or coloured ground alike) cancel out over an area, so its
// channels lean alike; those of coloured text do not.
struct InkLean
{
    std::array<std::int64_t, 3> sums{};

    // A pixel at least this far from its background (its largest channel)
    // is ink for the lean; fainter shading (a gradient, a soft edge) is left
    // out.
    static constexpr int inked = 64;

    void add(int red, int green, int blue, const Colour &background)
    {
        const int r = red - background[0];
        const int g = green - background[1];
        const int b = blue - background[2];
        if (std::max({std::abs(r), std::abs(g), std::abs(b)}) < inked)
            return;
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
    }

    // Whether the channels lean alike: they spread by at most a quarter of
    // the strongest lean. Such ink is judged by its brightness.
    bool neutral() const
    {
        const std::int64_t strongest = std::max({std::abs(sums[0]), std::abs(sums[1]), std::abs(sums[2])});
        const std::int64_t spread =
            std::max({sums[0], sums[1], sums[2]}) - std::min({sums[0], sums[1], sums[2]});
        return strongest > 0 && spread * 4 <= strongest;
    }
};

// The page's background is measured on patches of at most a tile, as the
// median of their pixels, but a patch does not reach across the edge of an
// area: of a band of another colour narrower than a tile (a selected row, a
// highlighted line, a button, a title bar) or of a panel's side. Measured on
// a whole tile that is mostly of the area around it, such a band would come
// out as a block of ink as dark as the two colours differ, with its light
// text as gaps in it and a different block in each tile along it: the layout
// would lose small text there and take the blocks along the band's edges for
// part of the line inside it.
//
// Areas are found from flat lines: the pixels of one row of a column of
// tiles, or of one column of a band of rows, that all have about one colour.
// Between lines of text, above and below the text of a band and between
// letters and words, flat lines show the colour of the area they cross; flat
// lines of another colour start another area. The page is looked at twice:
// each column of tiles is cut into patches down its rows (finding the top
// and bottom edges of areas), then the page is cut into bands of rows at
// every such edge and every pageTile rows, and each band into patches along
// its columns (finding their sides, the ends of a band too). Each pixel lies
// in one patch of each look; where the two disagree, one reaches over an
// edge that the other stops at.

// A line is flat when none of its channels spans more than this: the
// shading of a gradient across a tile, not the edge of a letter.
constexpr int flatSpread = 12;

// Two flat lines belong to different areas when a channel differs by more
// than this. A smaller step (a faintly highlighted line) leaves ink of at
// most this much, which thresholding keeps white.
constexpr int areaStep = 32;

// A patch with fewer lines than this is not an area (a row of mixed colour
// where an edge falls between two rows, a strip between two edges of one
// band), and lines shorter than this are not judged flat (over a band of
// rows this thin the columns of a letter's stem are as flat as a panel's).
constexpr int smallestArea = pageTile / 3;

bool sameArea(const Colour &a, const Colour &b)
{
    return std::abs(a[0] - b[0]) <= areaStep && std::abs(a[1] - b[1]) <= areaStep
        && std::abs(a[2] - b[2]) <= areaStep;
}

int distance(const Colour &a, QRgb pixel)
{
    return std::max({std::abs(a[0] - qRed(pixel)), std::abs(a[1] - qGreen(pixel)), std::abs(a[2] - qBlue(pixel))});
}

// Lines [begin, end) of a strip with one background: the per-channel median
// of its pixels and how much of the patch has that colour (per mille, on the
// channel where fewest do).
struct Patch
{
    int begin = 0;
    int end = 0;
    // Whether another area ends at `begin` or begins at `end`.
    bool edgeAtBegin = false;
    bool edgeAtEnd = false;
    Colour background{255, 255, 255};
    int purity = 0;

    bool isArea() const { return end - begin >= smallestArea; }

    // Whether an edge of this patch lies inside [from, to) (not on its border).
    bool hasEdgeWithin(int from, int to) const
    {
        return (edgeAtBegin && begin > from && begin < to) || (edgeAtEnd && end > from && end < to);
    }
};

// Part of the page looked along: a column of tiles, whose lines are its rows
// (each from `from` to `to` across), or a band of rows [from, to), whose
// lines are its columns.
struct Strip
{
    const QImage &pixels;
    bool ofRows;
    int from;
    int to;

    QRgb at(int line, int i) const
    {
        return ofRows ? reinterpret_cast<const QRgb *>(pixels.constScanLine(line))[i]
                      : reinterpret_cast<const QRgb *>(pixels.constScanLine(i))[line];
    }

    // The pixels of lines [begin, end).
    QRect area(int begin, int end) const
    {
        return ofRows ? QRect(from, begin, to - from, end - begin) : QRect(begin, from, end - begin, to - from);
    }
};

// low[i] = min(low[i], levels[i]) and high[i] = max(high[i], levels[i]).
// The three arrays do not overlap, so the compiler can do many bytes at once.
void widen(const std::uint8_t *__restrict levels, std::uint8_t *__restrict low, std::uint8_t *__restrict high,
           std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        low[i] = levels[i] < low[i] ? levels[i] : low[i];
        high[i] = levels[i] > high[i] ? levels[i] : high[i];
    }
}

// The colour of pixels whose channels each span at most flatSpread levels,
// from the lowest and highest level of each byte of their QRgb.
std::optional<Colour> flatColour(const std::uint8_t *low, const std::uint8_t *high)
{
    // Where red, green and blue lie in the four bytes of a QRgb (0xAARRGGBB).
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    constexpr std::size_t channelByte[3] = {littleEndian ? 2u : 1u, littleEndian ? 1u : 2u, littleEndian ? 0u : 3u};
    Colour colour{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t b = channelByte[k];
        if (high[b] - low[b] > flatSpread)
            return std::nullopt;
        colour[k] = (low[b] + high[b]) / 2;
    }
    return colour;
}

// The colour of each line of a strip that is flat. A band's columns are
// judged without its first and last row, where the edge that bounds the band
// may be softened into a row of mixed colour.
std::vector<std::optional<Colour>> flatLines(const Strip &strip, int lines)
{
    std::vector<std::optional<Colour>> result(static_cast<std::size_t>(lines));
    if (strip.to - strip.from < smallestArea)
        return result;
    if (strip.ofRows) {
        const int bytes = (strip.to - strip.from) * 4;
        for (int y = 0; y < lines; ++y) {
            const std::uint8_t *row = strip.pixels.constScanLine(y) + std::ptrdiff_t(strip.from) * 4;
            std::uint8_t low[4] = {255, 255, 255, 255};
            std::uint8_t high[4] = {0, 0, 0, 0};
            for (int i = 0; i < bytes; i += 4)
                widen(row + i, low, high, 4);
            result[std::size_t(y)] = flatColour(low, high);
        }
        return result;
    }
    // Row by row, each column's levels widening as the rows go by.
    const std::size_t bytes = std::size_t(lines) * 4;
    std::vector<std::uint8_t> low(bytes, 255);
    std::vector<std::uint8_t> high(bytes, 0);
    for (int y = strip.from + 1; y < strip.to - 1; ++y)
        widen(strip.pixels.constScanLine(y), low.data(), high.data(), bytes);
    for (int x = 0; x < lines; ++x)
        result[std::size_t(x)] = flatColour(&low[std::size_t(x) * 4], &high[std::size_t(x) * 4]);
    return result;
}

// Where a new area begins among lines [first, last] that lie between a flat
// line of the old area and the new area's first flat line (`last`): the cut
// that leaves the most pixels nearer their own side's colour. Text touching
// the edge of a band goes with the band.
int areaStart(const Strip &strip, int first, int last, const Colour &before, const Colour &after)
{
    int best = last;
    int score = 0;
    int bestScore = 0;
    // Moving the cut back by one line gives that line to the new area.
    for (int line = last - 1; line >= first; --line) {
        for (int i = strip.from; i < strip.to; ++i) {
            const QRgb pixel = strip.at(line, i);
            score += distance(after, pixel) < distance(before, pixel) ? 1 : -1;
        }
        if (score > bestScore) {
            bestScore = score;
            best = line;
        }
    }
    return best;
}

// The patches of a strip of `lines` lines: cut where another area begins,
// and otherwise every `tile` lines, where a tile would end, so that away from
// the edges of areas the patches are tiles. Their backgrounds are not
// measured yet.
//
// A flat line of another colour begins another area once the next flat line
// agrees with it. One that the next flat line disagrees with is a rule, an
// underline or the stem of a letter when the area's own colour follows (the
// area goes on, and the line shows as ink), or a row of mixed colour where a
// band's edge falls between two rows when a third colour follows (the new
// area begins there).
std::vector<Patch> patchesAlong(const Strip &strip, int lines, int tile = pageTile)
{
    const std::vector<std::optional<Colour>> flat = flatLines(strip, lines);
    std::vector<Patch> patches;
    int begin = 0;
    // The current patch began where a tile begins, in the area of the patch
    // before it.
    bool continued = false;
    bool edgeAtBegin = false;
    // The latest flat line of the current area, and a flat line of another
    // colour after it that is not yet known to begin an area.
    std::optional<Colour> area;
    int areaLine = -1;
    std::optional<Colour> other;
    int otherLine = -1;
    // Ends the current patch at `end`: where another area begins (`edge`)
    // or a tile ends.
    auto close = [&](int end, bool edge) {
        if (end > begin) {
            // A short remainder of an area goes with the patch before it.
            if (continued && end - begin < smallestArea && !patches.empty()) {
                patches.back().end = end;
                patches.back().edgeAtEnd = edge;
            } else {
                Patch patch;
                patch.begin = begin;
                patch.end = end;
                patch.edgeAtBegin = edgeAtBegin;
                patch.edgeAtEnd = edge;
                patches.push_back(patch);
            }
        } else if (edge && !patches.empty()) {
            patches.back().edgeAtEnd = true;
        }
        begin = end;
        continued = !edge;
        edgeAtBegin = edge;
    };
    // The new area `colour` begins among the lines after the area's latest
    // flat line, up to `last`.
    auto beginArea = [&](int last, const Colour &colour) {
        close(areaStart(strip, std::max(begin, areaLine + 1), std::max(begin, last), *area, colour), true);
    };
    for (int line = 0; line < lines; ++line) {
        if (const std::optional<Colour> &colour = flat[std::size_t(line)]) {
            if (!area || sameArea(*colour, *area)) {
                other.reset();
            } else if (!other) {
                other = colour;
                otherLine = line;
            } else if (sameArea(*colour, *other)) {
                beginArea(otherLine, *other);
                other.reset();
            } else {
                beginArea(line, *colour);
                other.reset();
            }
            if (!other) {
                area = colour;
                areaLine = line;
            }
        }
        // A tile's end, unless a new area may have begun before it.
        if (line % tile == 0 && line - begin >= smallestArea && (!other || line - otherLine > tile)) {
            close(line, false);
            other.reset();
        }
    }
    close(lines, false);
    return patches;
}

// The background of a patch of a strip and how much of the patch has it.
void measure(const Strip &strip, Patch *patch)
{
    // Every other pixel, in a checkerboard, of all but the smallest patches:
    // the median of a patch does not need them all, and every line of the
    // patch has its say.
    const QRect area = strip.area(patch->begin, patch->end);
    const int step = area.width() * area.height() >= 4 * pageTile ? 2 : 1;
    Histograms histograms;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(strip.pixels.constScanLine(y));
        for (int x = area.left() + (step == 2 ? (area.left() + y) & 1 : 0); x <= area.right(); x += step)
            histograms.add(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
    }
    patch->background = histograms.median();
    patch->purity = histograms.share(patch->background, flatSpread);
}

// Where the page is cut into bands of rows for its second look: where a
// column of tiles goes from one area into an area of another colour, and
// every pageTile rows away from those edges. Rows of mixed colour between
// two areas (a softened edge) and strokes or rules between two patches of
// one colour are not areas; an edge lies where the next area begins, so a
// band's softened lower edge is its last row. Of edges a row or two apart
// (the same edge, softened differently along it) the first is kept. From 0
// to `height`.
struct Bound
{
    int row;
    // Whether an area begins here, not just a tile.
    bool edge;
};

std::vector<Bound> bandBounds(const std::vector<std::vector<Patch>> &columns, int height)
{
    std::vector<bool> edge(static_cast<std::size_t>(height), false);
    for (const std::vector<Patch> &patches : columns) {
        const Patch *area = nullptr;
        for (const Patch &patch : patches) {
            if (!patch.isArea())
                continue;
            if (area && !sameArea(area->background, patch.background))
                edge[std::size_t(patch.begin)] = true;
            area = &patch;
        }
    }
    std::vector<Bound> bounds{{0, false}};
    int lastEdge = -smallestArea;
    for (int y = 1; y < height; ++y) {
        if (edge[std::size_t(y)]) {
            if (y - lastEdge > 2)
                bounds.push_back({y, true});
            lastEdge = y;
        } else if (y % pageTile == 0 && y - lastEdge >= smallestArea) {
            bool edgeAhead = false;
            for (int ahead = y + 1; ahead < std::min(height, y + smallestArea) && !edgeAhead; ++ahead)
                edgeAhead = edge[std::size_t(ahead)];
            if (!edgeAhead)
                bounds.push_back({y, false});
        }
    }
    bounds.push_back({height, false});
    return bounds;
}

// The background of the pixels in both `vertical`, a patch of the column of
// tiles [left, right), and `horizontal`, one of the band of rows between
// `top` and `bottom`. They agree unless one of them reaches over the edge of
// an area: `vertical` does when the band is bounded by an edge it reaches
// over, or when `horizontal`, an area, has an edge within the column;
// `horizontal` does when `vertical`, an area, has an edge within the band.
// Failing that, the one that is not an area (a rule, a row of mixed colour)
// does, and failing that, the one less of one colour.
Colour backgroundOf(const Patch &vertical, int left, int right, const Patch &horizontal, const Bound &top,
                    const Bound &bottom)
{
    if (sameArea(vertical.background, horizontal.background))
        return vertical.background;
    const bool verticalReaches = (top.edge && vertical.begin < top.row) || (bottom.edge && vertical.end > bottom.row)
        || (horizontal.isArea() && horizontal.hasEdgeWithin(left, right));
    const bool horizontalReaches = vertical.isArea() && vertical.hasEdgeWithin(top.row, bottom.row);
    if (verticalReaches != horizontalReaches)
        return verticalReaches ? horizontal.background : vertical.background;
    if (vertical.isArea() != horizontal.isArea())
        return vertical.isArea() ? vertical.background : horizontal.background;
    return horizontal.purity > vertical.purity ? horizontal.background : vertical.background;
}

} // namespace

void page(const QImage &pixels, GreyPlane ink)
{
    const int width = std::min(pixels.width(), ink.width);
    const int height = std::min(pixels.height(), ink.height);
    if (width <= 0 || height <= 0)
        return;
    const int columns = (width + pageTile - 1) / pageTile;
    const int rows = (height + pageTile - 1) / pageTile;

    // A patch of the second look that is a tile of the first is measured once.
    std::vector<const Patch *> tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), nullptr);
    auto tileAt = [&](int column, int row) -> const Patch *& {
        return tiles[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    };
    auto isTile = [](int begin, int end, int lines) {
        return begin % pageTile == 0 && end == std::min(lines, begin + pageTile);
    };

    std::vector<std::vector<Patch>> down(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        const int left = column * pageTile;
        const Strip strip{pixels, true, left, std::min(width, left + pageTile)};
        std::vector<Patch> &patches = down[std::size_t(column)];
        patches = patchesAlong(strip, height);
        for (Patch &patch : patches) {
            measure(strip, &patch);
            if (isTile(patch.begin, patch.end, height))
                tileAt(column, patch.begin / pageTile) = &patch;
        }
    }

    const std::vector<Bound> bands = bandBounds(down, height);
    std::vector<std::vector<Patch>> across(bands.size() - 1);
    for (std::size_t band = 0; band + 1 < bands.size(); ++band) {
        const int top = bands[band].row;
        const int bottom = bands[band + 1].row;
        const Strip strip{pixels, false, top, bottom};
        std::vector<Patch> &patches = across[band];
        patches = patchesAlong(strip, width);
        const bool tileRow = isTile(top, bottom, height);
        for (Patch &patch : patches) {
            const Patch *same =
                tileRow && isTile(patch.begin, patch.end, width) ? tileAt(patch.begin / pageTile, top / pageTile) : nullptr;
            if (same) {
                patch.background = same->background;
                patch.purity = same->purity;
            } else {
                measure(strip, &patch);
            }
        }
    }

    std::vector<std::uint8_t> byBrightness(std::size_t(width) * std::size_t(height));
    std::vector<InkLean> leans(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::vector<std::size_t> downAt(static_cast<std::size_t>(columns), 0);
    std::size_t band = 0;
    for (int y = 0; y < height; ++y) {
        while (bands[band + 1].row <= y)
            ++band;
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        std::uint8_t *out = ink.bits + std::ptrdiff_t(y) * ink.bytesPerLine;
        const std::vector<Patch> &bandPatches = across[band];
        std::size_t acrossAt = 0;
        for (int column = 0; column < columns; ++column) {
            const std::vector<Patch> &columnPatches = down[std::size_t(column)];
            std::size_t &at = downAt[std::size_t(column)];
            while (columnPatches[at].end <= y)
                ++at;
            const Patch &vertical = columnPatches[at];
            const int left = column * pageTile;
            const int right = std::min(width, left + pageTile);
            for (int x = left; x < right;) {
                while (bandPatches[acrossAt].end <= x)
                    ++acrossAt;
                const Patch &horizontal = bandPatches[acrossAt];
                const Colour background =
                    backgroundOf(vertical, left, right, horizontal, bands[band], bands[band + 1]);
                const int stop = std::min(right, horizontal.end);
                InkLean &tileLean = leans[std::size_t(y / pageTile) * std::size_t(columns) + std::size_t(column)];
                std::uint8_t *bright = byBrightness.data() + std::size_t(y) * std::size_t(width);
                for (; x < stop; ++x) {
                    const int red = qRed(line[x]), green = qGreen(line[x]), blue = qBlue(line[x]);
                    out[x] = inkOf(red, green, blue, background, pageGain);
                    bright[x] = brightnessInkOf(red, green, blue, background, pageGain);
                    tileLean.add(red, green, blue, background);
                }
            }
        }
    }

    // Tiles of neutral ink are judged by brightness (see InkLean).
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!leans[std::size_t(row) * std::size_t(columns) + std::size_t(column)].neutral())
                continue;
            const int left = column * pageTile;
            const int right = std::min(width, left + pageTile);
            for (int y = row * pageTile; y < std::min(height, (row + 1) * pageTile); ++y)
                std::copy(byBrightness.data() + std::size_t(y) * std::size_t(width) + std::size_t(left),
                          byBrightness.data() + std::size_t(y) * std::size_t(width) + std::size_t(right),
                          ink.bits + std::ptrdiff_t(y) * ink.bytesPerLine + left);
        }
    }
}

void keepToGround(QImage *pixels, const QRect &text)
{
    const QRect within = text & pixels->rect();
    if (within.isEmpty() || pixels->format() != QImage::Format_RGB32)
        return;

    // The colour of row `line` (or column `line` when `!ofRows`) from pixel
    // `from` to `to` along it, when it is flat.
    auto flatAt = [&](bool ofRows, int line, int from, int to) -> std::optional<Colour> {
        std::array<int, 3> low{255, 255, 255};
        std::array<int, 3> high{0, 0, 0};
        for (int i = from; i <= to; ++i) {
            const QRgb pixel = ofRows ? pixels->pixel(i, line) : pixels->pixel(line, i);
            const std::array<int, 3> levels{qRed(pixel), qGreen(pixel), qBlue(pixel)};
            for (std::size_t c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], levels[c]);
                high[c] = std::max(high[c], levels[c]);
            }
        }
        Colour colour{};
        for (std::size_t c = 0; c < 3; ++c) {
            if (high[c] - low[c] > flatSpread)
                return std::nullopt;
            colour[c] = (low[c] + high[c]) / 2;
        }
        return colour;
    };
    auto rowFlat = [&](int y) { return flatAt(true, y, within.left(), within.right()); };

    // The rows of the text that hold more than one colour: flat rows at the
    // top or bottom of its box are no text (a band's edge softened into a
    // row of mixed colour where the band is hardly higher than its text).
    int top = within.top();
    while (top <= within.bottom() && rowFlat(top))
        ++top;
    int bottom = within.bottom();
    while (bottom >= top && rowFlat(bottom))
        --bottom;
    if (top > bottom)
        return;

    // The ground is the colour of the flat rows right above and below those
    // rows. Where the two differ (one is an edge hugging the text), it is
    // the one more of the columns between the text's letters and words show,
    // down the text's rows. Without a flat row beside the text the ground is
    // not known, and the cut is left as it is.
    const std::optional<Colour> above = top > 0 ? rowFlat(top - 1) : std::nullopt;
    const std::optional<Colour> below = bottom + 1 < pixels->height() ? rowFlat(bottom + 1) : std::nullopt;
    if (!above && !below)
        return;
    Colour ground = above ? *above : *below;
    if (above && below && !sameArea(*above, *below)) {
        int votes = 0;
        for (int x = within.left(); x <= within.right(); ++x) {
            if (const std::optional<Colour> gap = flatAt(false, x, top, bottom)) {
                votes += sameArea(*gap, *above) ? 1 : 0;
                votes -= sameArea(*gap, *below) ? 1 : 0;
            }
        }
        if (votes == 0)
            return;
        ground = votes > 0 ? *above : *below;
    }

    // Rows (or columns) from `first` on, `step` away from the text, up to
    // the cut's side. A column is judged down the
    // whole cut, so that the stem of a letter (a 1, an l) the text's box
    // left out, flat beside the text, is not taken for the side of an area.
    auto confine = [&](bool ofRows, int first, int step) {
        const int end = step < 0 ? -1 : (ofRows ? pixels->height() : pixels->width());
        // The colour of the ground's last line so far (a gradient across the
        // margin goes on to the edge), or the ground's own.
        Colour fill = ground;
        for (int line = first; line != end; line += step) {
            const std::optional<Colour> colour = ofRows ? rowFlat(line) : flatAt(false, line, 0, pixels->height() - 1);
            if (!colour)
                return;
            if (sameArea(*colour, ground)) {
                fill = *colour;
                continue;
            }
            const QRgb pixel = qRgb(fill[0], fill[1], fill[2]);
            for (int other = line; other != end; other += step) {
                if (ofRows) {
                    std::fill_n(reinterpret_cast<QRgb *>(pixels->scanLine(other)), pixels->width(), pixel);
                } else {
                    for (int y = 0; y < pixels->height(); ++y)
                        reinterpret_cast<QRgb *>(pixels->scanLine(y))[other] = pixel;
                }
            }
            return;
        }
    };
    // The sides come first: a row filled across the cut would break the
    // flat columns of an area beside the text.
    confine(false, within.left() - 1, -1);
    confine(false, within.right() + 1, 1);
    confine(true, top - 1, -1);
    confine(true, bottom + 1, 1);
}

QImage line(const QImage &pixels)
{
    if (pixels.isNull())
        return {};
    const QImage source =
        pixels.format() == QImage::Format_RGB32 ? pixels : pixels.convertToFormat(QImage::Format_RGB32);
    const int width = source.width();
    const int height = source.height();
    const int strip = std::max(8, height);
    const int strips = (width + strip - 1) / strip;

    // The background of each row of each strip: the strip's rows cut where
    // the line's margin lies on another area than its text (a band little
    // higher than the text it holds), otherwise the strip whole.
    std::vector<std::vector<Colour>> backgrounds(static_cast<std::size_t>(strips));
    for (int s = 0; s < strips; ++s) {
        const Strip rows{source, true, s * strip, std::min(width, (s + 1) * strip)};
        std::vector<Colour> &rowBackgrounds = backgrounds[std::size_t(s)];
        rowBackgrounds.resize(std::size_t(height));
        std::vector<Patch> patches = patchesAlong(rows, height, height);
        for (Patch &patch : patches)
            measure(rows, &patch);
        for (std::size_t i = 0; i < patches.size(); ++i) {
            // A few flat rows between two of one colour are a stroke (an
            // underscore, enlarged for reading), not an area of their own.
            Patch &patch = patches[i];
            if (!patch.isArea() && i > 0 && i + 1 < patches.size()
                && sameArea(patches[i - 1].background, patches[i + 1].background))
                patch.background = patches[i - 1].background;
            std::fill(rowBackgrounds.begin() + patch.begin, rowBackgrounds.begin() + patch.end, patch.background);
        }
    }

    // The background at each pixel: that of the strip around it, blended
    // with its neighbour's towards the neighbour's middle.
    struct Blend
    {
        std::size_t first;
        std::size_t second;
        double t;
    };
    std::vector<Blend> blends(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double position = (x + 0.5) / strip - 0.5;
        const int first = std::clamp(int(std::floor(position)), 0, strips - 1);
        const int second = std::min(strips - 1, first + 1);
        blends[std::size_t(x)] = {std::size_t(first), std::size_t(second), std::clamp(position - first, 0.0, 1.0)};
    }

    // Each pixel's ink both ways, by its largest channel and by its
    // brightness; which of them the line takes depends on its lean.
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> byChannel(count);
    std::vector<std::uint8_t> byBrightness(count);
    InkLean lean;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const Blend &blend = blends[std::size_t(x)];
            const Colour &a = backgrounds[blend.first][std::size_t(y)];
            const Colour &b = backgrounds[blend.second][std::size_t(y)];
            Colour background;
            for (std::size_t c = 0; c < 3; ++c)
                background[c] = int(std::lround(a[c] * (1 - blend.t) + b[c] * blend.t));
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const int red = qRed(row[x]), green = qGreen(row[x]), blue = qBlue(row[x]);
            byChannel[at] = inkOf(red, green, blue, background, lineGain);
            byBrightness[at] = brightnessInkOf(red, green, blue, background, lineGain);
            lean.add(red, green, blue, background);
        }
    }

    QImage result(width, height, QImage::Format_Grayscale8);
    const std::vector<std::uint8_t> &ink = lean.neutral() ? byBrightness : byChannel;
    for (int y = 0; y < height; ++y)
        std::copy_n(ink.data() + std::size_t(y) * std::size_t(width), width, result.scanLine(y));
    return result;
}

} // namespace TextInk
