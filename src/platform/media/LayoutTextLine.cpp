#include "platform/media/LayoutTextLine.h"

#include "platform/media/TextInk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Two backgrounds differ when one of their channels differs by more than
// this: far above the shading of one window's face, far below the step from
// a dark editor to a light form or to the desktop between windows.
constexpr int backgroundStep = 40;

// A line is judged for a fixed-width font from at least this many letters;
// the distances between their middles may be this far (a share of the
// pitch) from a whole number of pitches, and a letter's pieces stand less
// than this share of a pitch apart.
constexpr int fixedPitchLetters = 8;
constexpr double pitchTolerance = 0.2;
constexpr double letterPiece = 0.45;

// A band of ink at least this high counts as a line of text (a full stop or
// an underline is thinner); a run is looked at for several lines when it is
// at least tallRun such bands high. A pixel of ink is darker than inkLevel.
constexpr int textRowHeight = 4;
constexpr int tallRun = 2;
// A row whose channels vary by no more than this is flat (no ink).
constexpr int flatRowStep = 24;
constexpr int inkLevel = 128;
// The letter height of a line found in a taller run, from the height of its
// band of ink (capitals, digits and descenders).
constexpr double letterShareOfBand = 0.85;

constexpr double targetXHeight = 16;
constexpr double largeXHeight = 24;
constexpr double maximumReadingScale = 4;

using Colour = std::array<int, 3>;

// Per-channel median of the pixels collected; {-1, -1, -1} when there are none.
Colour medianColour(std::vector<QRgb> &samples)
{
    if (samples.empty())
        return {-1, -1, -1};
    Colour result{};
    std::vector<int> channel(samples.size());
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < samples.size(); ++i)
            channel[i] = c == 0 ? qRed(samples[i]) : c == 1 ? qGreen(samples[i]) : qBlue(samples[i]);
        auto middle = channel.begin() + std::ptrdiff_t(channel.size() / 2);
        std::nth_element(channel.begin(), middle, channel.end());
        result[std::size_t(c)] = *middle;
    }
    return result;
}

bool known(const Colour &colour)
{
    return colour[0] >= 0;
}

bool differ(const Colour &a, const Colour &b)
{
    if (!known(a) || !known(b))
        return false;
    for (std::size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > backgroundStep)
            return true;
    return false;
}

QRgb pixelAt(const QImage &pixels, int x, int y)
{
    return reinterpret_cast<const QRgb *>(pixels.constScanLine(y))[x];
}

// The colour of a band of the line's rows, by its per-channel median.
Colour backgroundOf(const QImage &pixels, const QRect &band)
{
    const QRect area = band & pixels.rect();
    std::vector<QRgb> samples;
    samples.reserve(std::size_t(std::max(0, area.width() * area.height())));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            samples.push_back(pixelAt(pixels, x, y));
    return medianColour(samples);
}

QRect onPixels(const QRectF &box, double scale)
{
    const QRectF scaled(box.topLeft() * scale, box.bottomRight() * scale);
    return QRect(QPoint(int(std::floor(scaled.left())), int(std::floor(scaled.top()))),
                 QPoint(int(std::ceil(scaled.right())) - 1, int(std::ceil(scaled.bottom())) - 1));
}

// The background just after `left` and just before `right`, over the rows
// of `row`: a window's edge between them shows as two colours.
bool backgroundChanges(const QImage &rgb, const QRectF &left, const QRectF &right, const QRectF &row, double scale)
{
    const QRect gap = onPixels(QRectF(QPointF(left.right(), row.top()), QPointF(right.left(), row.bottom())), scale);
    if (gap.width() < 3)
        return false;
    const int band = std::min(3, gap.width() / 3);
    const QRect after(gap.left() + 1, gap.top(), band, gap.height());
    const QRect before(gap.right() - band, gap.top(), band, gap.height());
    return differ(backgroundOf(rgb, after), backgroundOf(rgb, before));
}

QImage rgbPixels(const QImage &pixels)
{
    return pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32
        ? pixels
        : pixels.convertToFormat(QImage::Format_RGB32);
}

// Two runs of one row: they overlap vertically by most of the lower one's
// height, and neither is much taller than the other.
bool sameRow(const QRectF &a, const QRectF &b)
{
    const double overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const double lower = std::min(a.height(), b.height());
    return lower > 0 && overlap > 0.6 * lower && std::max(a.height(), b.height()) < 1.6 * lower;
}

// Two boxes of one line of text: each lies mostly within the other.
bool sameLine(const QRectF &a, const QRectF &b)
{
    const QRectF common = a & b;
    const double area = common.width() * common.height();
    return area > 0 && area >= 0.8 * a.width() * a.height() && area >= 0.8 * b.width() * b.height();
}

// Whether `area` of `rgb` has two stretches of rows, each at least a line of
// text high, with flat rows (of one colour, give or take a little shading)
// between them. Most lines have none, and are known for one line of text
// without working out their ink.
bool flatRowsBetweenLines(const QImage &rgb, const QRect &area)
{
    int stretches = 0;
    int stretch = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        Colour low{255, 255, 255};
        Colour high{0, 0, 0};
        for (int x = area.left(); x <= area.right(); ++x) {
            const Colour colour{qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
            for (std::size_t c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], colour[c]);
                high[c] = std::max(high[c], colour[c]);
            }
        }
        const bool flat = high[0] - low[0] <= flatRowStep && high[1] - low[1] <= flatRowStep
            && high[2] - low[2] <= flatRowStep;
        if (!flat) {
            ++stretch;
            continue;
        }
        stretches += stretch >= textRowHeight ? 1 : 0;
        stretch = 0;
    }
    stretches += stretch >= textRowHeight ? 1 : 0;
    return stretches >= 2;
}

// A band of rows with ink, and the columns its ink spans.
struct InkBand
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int height() const { return bottom - top + 1; }
};

// The bands of inked rows of `ink` (Grayscale8) that are lines of text: at
// least half as high as the highest, each with the thinner bands nearer to it
// than to another line.
std::vector<InkBand> textLinesOf(const QImage &ink)
{
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < ink.height(); ++y) {
        const uchar *row = ink.constScanLine(y);
        int left = -1;
        int right = -1;
        for (int x = 0; x < ink.width(); ++x) {
            if (row[x] < inkLevel) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({y, y, left, right});
        InkBand &band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    int highest = 0;
    for (const InkBand &band : bands)
        highest = std::max(highest, band.height());
    const int lineHeight = std::max(textRowHeight, (highest + 1) / 2);
    std::vector<InkBand> lines;
    for (const InkBand &band : bands)
        if (band.height() >= lineHeight)
            lines.push_back(band);
    for (const InkBand &band : bands) {
        if (band.height() >= lineHeight || lines.empty())
            continue;
        InkBand *nearest = nullptr;
        int distance = 0;
        for (InkBand &line : lines) {
            const int apart = band.top > line.bottom ? band.top - line.bottom : line.top - band.bottom;
            if (!nearest || apart < distance) {
                nearest = &line;
                distance = apart;
            }
        }
        nearest->top = std::min(nearest->top, band.top);
        nearest->bottom = std::max(nearest->bottom, band.bottom);
        nearest->left = std::min(nearest->left, band.left);
        nearest->right = std::max(nearest->right, band.right);
    }
    return lines;
}

} // namespace

QList<LayoutTextLine> LayoutTextLine::pageRuns(const QList<LayoutTextLine> &lines, const QImage &pixels)
{
    const QImage rgb = rgbPixels(pixels);
    QList<LayoutTextLine> runs;
    for (const LayoutTextLine &line : lines)
        runs.append(line.runs(rgb));
    // Joined repeatedly: a run can take its right neighbour, then that one's.
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < runs.size() && !joined; ++i) {
            for (qsizetype j = 0; j < runs.size() && !joined; ++j) {
                LayoutTextLine &left = runs[i];
                const LayoutTextLine &right = runs[j];
                if (i == j || left.words.isEmpty() || right.words.isEmpty() || !sameRow(left.box, right.box))
                    continue;
                const double gap = right.box.left() - left.box.right();
                const LayoutTextLine &wider = left.box.height() >= right.box.height() ? left : right;
                if (gap < 0 || gap > std::min(left.wideGap(), right.wideGap()))
                    continue;
                if (backgroundChanges(rgb, left.words.last(), right.words.first(), left.box.united(right.box), 1))
                    continue;
                LayoutTextLine merged{left.box.united(right.box), left.words + right.words, wider.xHeight};
                left = merged;
                runs.removeAt(j);
                joined = true;
            }
        }
    }
    // Runs holding several lines of text are split into them. A line split
    // off that the layout also found by itself (the lines of a terminal
    // taken two or three at a time, overlapping) is read once.
    QList<LayoutTextLine> rows;
    std::vector<bool> splitOff;
    for (const LayoutTextLine &run : std::as_const(runs)) {
        const QList<LayoutTextLine> split = run.textRows(rgb);
        rows.append(split);
        splitOff.insert(splitOff.end(), std::size_t(split.size()), split.size() > 1);
    }
    QList<LayoutTextLine> result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        bool again = false;
        for (qsizetype j = 0; j < rows.size() && !again; ++j)
            again = j != i && splitOff[std::size_t(i)] && (j < i || !splitOff[std::size_t(j)])
                && sameLine(rows[i].box, rows[j].box);
        if (!again)
            result.append(rows[i]);
    }
    return result;
}

QList<LayoutTextLine> LayoutTextLine::textRows(const QImage &pixels) const
{
    const QImage rgb = rgbPixels(pixels);
    const QRect area = onPixels(box, 1) & rgb.rect();
    if (area.height() < tallRun * textRowHeight || !flatRowsBetweenLines(rgb, area))
        return {*this};
    const QImage ink = TextInk::line(rgb.copy(area));
    if (ink.isNull())
        return {*this};

    const std::vector<InkBand> lines = textLinesOf(ink);
    if (lines.size() < 2)
        return {*this};

    QList<LayoutTextLine> result;
    for (const InkBand &line : lines) {
        const QRectF rowBox(area.left() + line.left, area.top() + line.top, line.right - line.left + 1,
                            line.height());
        const double bandLetters = letterShareOfBand * line.height();
        LayoutTextLine row{rowBox, {}, xHeight > 0 ? std::min(xHeight, bandLetters) : bandLetters};
        for (const QRectF &word : words) {
            const QRectF part = word & rowBox;
            if (part.width() > 0 && part.height() > 0)
                row.words.append(part);
        }
        if (row.words.isEmpty())
            row.words.append(rowBox);
        result.append(row);
    }
    return result;
}

QList<QRectF> LayoutTextLine::wordsAtPitch(const QList<QRectF> &words, const QList<QRectF> &symbols)
{
    if (words.size() < 2 || symbols.size() < fixedPitchLetters)
        return words;
    std::vector<double> middles;
    middles.reserve(std::size_t(symbols.size()));
    for (const QRectF &symbol : symbols)
        middles.push_back(symbol.center().x());
    std::sort(middles.begin(), middles.end());
    std::vector<double> steps;
    for (std::size_t i = 1; i < middles.size(); ++i)
        steps.push_back(middles[i] - middles[i - 1]);
    std::vector<double> sorted = steps;
    auto median = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), median, sorted.end());
    const double pitch = *median;
    if (pitch <= 0)
        return words;
    int atPitch = 0;
    int fitting = 0;
    for (double step : steps) {
        const double pitches = step / pitch;
        const double whole = std::round(pitches);
        if (whole >= 1 && std::abs(pitches - whole) <= pitchTolerance) {
            ++fitting;
            atPitch += whole == 1 ? 1 : 0;
        } else if (pitches < letterPiece) {
            ++fitting;
        }
    }
    const auto count = int(steps.size());
    if (fitting * 10 < count * 9 || atPitch * 10 < count * 6)
        return words;

    // The middles of the first and last letter of each word.
    QList<QRectF> result;
    double lastMiddle = 0;
    for (const QRectF &word : words) {
        double first = word.right();
        double last = word.left();
        for (double middle : middles)
            if (middle >= word.left() && middle <= word.right()) {
                first = std::min(first, middle);
                last = std::max(last, middle);
            }
        const bool lettered = first <= last;
        if (!result.isEmpty() && lettered && first - lastMiddle < 1.5 * pitch)
            result.last() = result.last().united(word);
        else
            result.append(word);
        if (lettered)
            lastMiddle = last;
    }
    return result;
}

double LayoutTextLine::wideGap() const
{
    return xHeight > 0 ? 3 * xHeight : 2 * box.height();
}

double LayoutTextLine::readingScale(double xHeight)
{
    if (xHeight <= 0)
        return 1;
    if (xHeight > largeXHeight)
        return largeXHeight / xHeight;
    return std::clamp(targetXHeight / xHeight, 1.0, maximumReadingScale);
}

QList<LayoutTextLine> LayoutTextLine::runs(const QImage &pixels, double scale) const
{
    if (words.size() < 2)
        return {*this};
    const QImage rgb = rgbPixels(pixels);
    auto backgroundsDiffer = [&](const QRectF &left, const QRectF &right) {
        return backgroundChanges(rgb, left, right, box, scale);
    };

    QList<LayoutTextLine> result;
    LayoutTextLine current{QRectF(), {}, xHeight};
    auto close = [&]() {
        QRectF united;
        for (const QRectF &word : std::as_const(current.words))
            united = united.isNull() ? word : united.united(word);
        current.box = united;
        result.append(current);
        current.words.clear();
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            const QRectF &left = words[i - 1];
            const QRectF &right = words[i];
            if (right.left() - left.right() > wideGap() || backgroundsDiffer(left, right))
                close();
        }
        current.words.append(words[i]);
    }
    if (result.isEmpty())
        return {*this};
    close();
    return result;
}
