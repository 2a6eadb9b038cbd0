#include "platform/media/TesseractTextRecognizer.h"

#include "platform/media/OpenMpSerialScope.h"
#include "platform/media/TextInk.h"

#include "platform/media/LayoutTextLine.h"

#include "platform/LibraryLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <latch>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>
#include <tesseract/resultiterator.h>

namespace {

QString noImageText()
{
    return QStringLiteral("The screenshot file could not be read.");
}

// The data file named as the user would look for it.
QString shownFile(const std::string &file)
{
    return QDir::cleanPath(QString::fromLocal8Bit(file.data(), qsizetype(file.size())));
}

QString missingDataText(const std::string &file)
{
    return file.empty() ? QStringLiteral("The English text recognition data is missing.")
                        : QStringLiteral("The English text recognition data (%1) is missing.").arg(shownFile(file));
}

QString unloadableDataText(const std::string &file)
{
    return file.empty()
        ? QStringLiteral("The English text recognition data could not be loaded.")
        : QStringLiteral("The English text recognition data (%1) could not be loaded.").arg(shownFile(file));
}

// What the language data's last load on this thread found: the file
// Tesseract asked for, and whether it was there.
struct DataLoad
{
    bool asked = false;
    std::string file;
    bool found = false;
};
thread_local DataLoad lastDataLoad;

// Tesseract's file reader for the language data, as its own reads it (the
// whole file), noting what it found so a failed load can say whether the
// data is missing or there but unusable. Opening a pipe nobody writes
// blocks here as it does in Tesseract's own reader.
bool readLanguageData(const char *filename, std::vector<char> *data)
{
    lastDataLoad.asked = true;
    lastDataLoad.file = filename ? filename : "";
    std::error_code error;
    // Looks without opening (a pipe would block).
    // A file it may not look at counts as there: it cannot be loaded.
    lastDataLoad.found = filename && (std::filesystem::exists(filename, error) || error);
    if (!lastDataLoad.found)
        return false;
    const int fd = ::open(filename, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    data->clear();
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        data->reserve(std::size_t(info.st_size));
    std::array<char, 1 << 16> chunk;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        data->insert(data->end(), chunk.data(), chunk.data() + got);
    }
    return !data->empty();
}

QString failedText()
{
    return QStringLiteral("Text recognition failed.");
}

// Pixels of the image kept around a line's box when it is cut out: the margin
// Tesseract itself gives a word before its line recogniser reads it.
constexpr int linePadding = 4;

constexpr int maximumEngines = 4;

// How much more than its reading scale a doubted run is enlarged for each
// of its second readings. They are read at once, by engines that would
// otherwise wait: a doubted line costs about one more line's reading.
constexpr std::array<double, 3> secondLookEnlargements = {1.5, 2, 0.75};

// A small doubted run is also read from its cut enlarged by whole pixels, to
// about this much more than its reading scale. Text drawn without smoothing
// (the X server's bitmap fonts) keeps its one-pixel strokes apart only so:
// enlarged smoothly, the flag and foot of a fixed font's "1" run into a "4"
// at every scale.
constexpr double wholePixelEnlargement = 2;

// Below this letter height (pixels) the layout misses or merges lines, on
// dark backgrounds first; a second layout pass then sees the page enlarged
// so that letters are about layoutXHeight high.
constexpr double smallLayoutXHeight = 9;
constexpr double layoutXHeight = 12;
constexpr double maximumLayoutScale = 3;

// Screens are about 96 dpi. Without a resolution Tesseract guesses one from
// the text size and then joins lines of neighbouring windows.
int resolutionOf(const QImage &image)
{
    const int dpi = image.dotsPerMeterX() > 0 ? int(std::lround(image.dotsPerMeterX() * 0.0254)) : 96;
    return dpi >= 70 ? dpi : 96;
}

// The image as 0xffRRGGBB pixels; no copy when it is in that form already
// (as screen grabs and opaque PNG files are).
QImage opaquePixels(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

struct PixDeleter
{
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

// The page as dark ink on white (TextInk): text of any colour on any
// background turned into the one kind of text thresholding keeps. Written
// straight into the 8-bit page Tesseract is handed (Leptonica keeps its bytes
// in 32-bit words, hence the swap on little-endian machines).
PixPointer inkPage(const QImage &pixels)
{
    PixPointer pix(pixCreateNoInit(pixels.width(), pixels.height(), 8));
    if (!pix)
        return pix;
    TextInk::page(pixels, {reinterpret_cast<std::uint8_t *>(pixGetData(pix.get())), pixels.width(), pixels.height(),
                           std::ptrdiff_t(pixGetWpl(pix.get())) * 4});
    pixEndianByteSwap(pix.get());
    return pix;
}

// The page layout of `page`, a copy of the image scaled by `scaleX` and
// `scaleY`: the lines of its text blocks, in reading order, with their words
// and letter heights, in pixels of the image. Lines of image, rule and noise
// blocks are left out, as a whole-page recognition leaves them out.
QList<LayoutTextLine> layoutLines(tesseract::TessBaseAPI &api, Pix *page, double scaleX, double scaleY, int dpi)
{
    QList<LayoutTextLine> lines;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // Tesseract keeps a copy of its own.
    api.SetImage(page);
    api.SetSourceResolution(dpi);
    auto boxAt = [&](tesseract::PageIterator &it, tesseract::PageIteratorLevel level, QRectF *box) {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!it.BoundingBox(level, &left, &top, &right, &bottom) || right <= left || bottom <= top)
            return false;
        // Tesseract's boxes are in pixels from the top-left corner already.
        *box = QRectF(left / scaleX, top / scaleY, (right - left) / scaleX, (bottom - top) / scaleY);
        return true;
    };
    // Null for an empty page.
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (it) {
        bool inText = false;
        bool inWord = false;
        std::vector<double> heights;
        QList<QRectF> symbols;
        auto finishLine = [&]() {
            if (!inText || lines.isEmpty())
                return;
            if (!heights.empty()) {
                auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
                std::nth_element(heights.begin(), middle, heights.end());
                lines.last().xHeight = *middle;
            }
            lines.last().words = LayoutTextLine::wordsAtPitch(lines.last().words, symbols);
            heights.clear();
            symbols.clear();
        };
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                finishLine();
                QRectF box;
                inText = PTIsTextType(it->BlockType()) && boxAt(*it, tesseract::RIL_TEXTLINE, &box);
                if (inText)
                    lines.append({box, {}, 0});
            }
            if (!inText)
                continue;
            QRectF box;
            // A word the layout gives a box outside its line's (a page-wide
            // frame of window edges taken into a line) is no word of it.
            if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                inWord = boxAt(*it, tesseract::RIL_WORD, &box) && lines.last().box.adjusted(-2, -2, 2, 2).contains(box);
                if (inWord)
                    lines.last().words.append(box);
            }
            if (inWord && boxAt(*it, tesseract::RIL_SYMBOL, &box)) {
                heights.push_back(box.height());
                symbols.append(box);
            }
        } while (it->Next(tesseract::RIL_SYMBOL));
        finishLine();
    }
    it.reset();
    api.Clear();
    return lines;
}

// How much the page is enlarged for a second layout pass: 1 (none) unless
// the smaller text of the page (the letter height a fifth of the lines stay
// under) is below what the layout finds reliably; then enough to bring it to
// a comfortable height, by at most 3×.
double layoutScale(const QList<LayoutTextLine> &lines)
{
    std::vector<double> heights;
    for (const LayoutTextLine &line : lines)
        if (line.xHeight > 0)
            heights.push_back(line.xHeight);
    if (heights.empty())
        return 1;
    auto fifth = heights.begin() + std::ptrdiff_t(heights.size() / 5);
    std::nth_element(heights.begin(), fifth, heights.end());
    if (*fifth >= smallLayoutXHeight)
        return 1;
    return std::min(layoutXHeight / *fifth, maximumLayoutScale);
}

// A run cut out for reading: its pixels with a small margin, scaled to the
// size Tesseract reads best, as dark ink on white (Grayscale8).
struct LineCut
{
    QImage image;
    // Where the cut's top-left pixel lies in the image, and its scale.
    QPoint origin;
    double scale = 1;
};

LineCut lineCut(const QImage &pixels, const LayoutTextLine &run, double enlargement, bool wholePixels)
{
    LineCut cut;
    cut.scale = LayoutTextLine::readingScale(run.xHeight) * enlargement;
    if (wholePixels)
        cut.scale = std::ceil(cut.scale);
    const int padding = int(std::ceil(linePadding / cut.scale));
    const QRect text(QPoint(int(std::floor(run.box.left())), int(std::floor(run.box.top()))),
                     QPoint(int(std::ceil(run.box.right())) - 1, int(std::ceil(run.box.bottom())) - 1));
    const QRect area = text.adjusted(-padding, -padding, padding, padding) & pixels.rect();
    cut.origin = area.topLeft();
    QImage line = pixels.copy(area);
    // The margin stays on the area the text stands on, not over its edge.
    TextInk::keepToGround(&line, text.translated(-area.topLeft()));
    if (cut.scale != 1)
        line = line.scaled(std::max(1, int(std::lround(line.width() * cut.scale))),
                           std::max(1, int(std::lround(line.height() * cut.scale))), Qt::IgnoreAspectRatio,
                           wholePixels ? Qt::FastTransformation : Qt::SmoothTransformation);
    // The line's own backgrounds, followed along it: the line recogniser
    // reads dark text on light more surely than light text on dark or text
    // on a mid-tone, and a line on a gradient can be both.
    cut.image = TextInk::line(line);
    return cut;
}

// The text Tesseract read from `cut`, with the spaces the page layout sees
// beside marks. The line recogniser tends to read the blank around a full
// stop, quote, bracket or underscore of a fixed-width font as a space
// ("maria. lopez@example. com", "API_ KEY"); the layout words, measured
// against the font's pitch (LayoutTextLine::wordsAtPitch), keep such a run
// as one word. So a space next to a mark (anything but a letter or digit) is
// dropped where both read words start in the same word of the layout.
// Spaces between letters and digits are kept as read.
QString lineText(tesseract::TessBaseAPI &api, const LayoutTextLine &run, const LineCut &cut)
{
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    QString text;
    if (!it)
        return text;
    // The layout word in which a read word starting at `x` begins: the last
    // that starts before it (with a little slack for the read word's box).
    const double slack = std::max(2.0, run.xHeight / 2);
    auto layoutWord = [&](double x) {
        int found = 0;
        for (int i = 0; i < run.words.size(); ++i)
            if (run.words[i].left() <= x + slack)
                found = i;
        return found;
    };
    int previous = -1;
    do {
        std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!utf8 || utf8[0] == '\0')
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        const int word = it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)
            ? layoutWord(cut.origin.x() + left / cut.scale)
            : previous + 1;
        const QString read = QString::fromUtf8(utf8.get());
        if (previous >= 0
            && (word != previous || (text.back().isLetterOrNumber() && read.front().isLetterOrNumber())))
            text += QLatin1Char(' ');
        text += read;
        previous = word;
    } while (it->Next(tesseract::RIL_WORD));
    return text;
}

// The text lines of the page, found on its ink; once more on the ink
// enlarged by layoutScale() when the page's smaller text is too small for the
// layout to find its lines reliably.
// `unreadable` is set when the page cannot be handed to Tesseract.
QList<LayoutTextLine> pageLayout(tesseract::TessBaseAPI &api, const QImage &pixels, int dpi, bool *unreadable)
{
    const PixPointer ink = inkPage(pixels);
    if (!ink) {
        *unreadable = true;
        return {};
    }
    QList<LayoutTextLine> lines = layoutLines(api, ink.get(), 1, 1, dpi);
    const double scale = layoutScale(lines);
    if (scale > 1) {
        const PixPointer larger(pixScaleGrayLI(ink.get(), float(scale), float(scale)));
        if (larger)
            lines = layoutLines(api, larger.get(), double(pixGetWidth(larger.get())) / pixels.width(),
                                double(pixGetHeight(larger.get())) / pixels.height(), int(dpi * scale));
    }
    return lines;
}

// A line's text without the line break Tesseract ends every line with.
QString withoutLineBreaks(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A recognition frees what it worked in (grey and enlarged copies of the
// page, Tesseract's thresholded pages and per-line results: up to a hundred
// megabytes for a screen) into the C library's heaps of its threads, where it
// stays until those heaps are trimmed. Captures with recognition follow one
// another closely, so the program is seldom quiet for long enough for its own
// release; giving it back right after each recognition keeps the resident
// program near what it holds. Runs on the recognitions' thread, after the
// answer is on its way.
void releaseScratch()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

struct TesseractTextRecognizer::Engine
{
    tesseract::TessBaseAPI api;
};

int TesseractTextRecognizer::defaultEngineCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, maximumEngines);
}

TesseractTextRecognizer::TesseractTextRecognizer(int engines, const QString &dataPath)
    : m_dataPath(dataPath)
{
    const int count = engines > 0 ? engines : defaultEngineCount();
    m_engines.resize(std::size_t(count));
    // Threads stay alive: they cost nothing while idle, and starting one per
    // recognition would add to every answer.
    m_jobs.setMaxThreadCount(1);
    m_jobs.setExpiryTimeout(-1);
    m_helpers.setMaxThreadCount(std::max(1, count - 1));
    m_helpers.setExpiryTimeout(-1);
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    m_jobs.waitForDone();
    m_helpers.waitForDone();
    // Engines are ended here, on this thread: Tesseract's End() touches no
    // thread-local state.
    for (const std::unique_ptr<Engine> &engine : m_engines)
        if (engine)
            engine->api.End();
}

TesseractTextRecognizer::Engine *TesseractTextRecognizer::engineAt(int slot, TextRecognition *failure)
{
    // Each slot is only touched by the one thread that uses it during the
    // current recognition (or warm-up), which holds m_recognition for it.
    std::unique_ptr<Engine> &engine = m_engines[std::size_t(slot)];
    if (engine)
        return engine.get();
    const OpenMpSerialScope serial;
    auto loaded = std::make_unique<Engine>();
    const QByteArray path = m_dataPath.toLocal8Bit();
    // Tesseract's notes and its loading failures (reported here as
    // missingDataText() or unloadableDataText()) go nowhere unless the libraries' log category is on; then
    // to standard error, where the program passes them to that category. The
    // setting is the process's, taken by the first print: set before Init,
    // which prints when the data is missing.
    loaded->api.SetVariable("debug_file", LibraryLog::category().isDebugEnabled() ? "" : "/dev/null");
    lastDataLoad = DataLoad();
    if (loaded->api.Init(path.constData(), 0, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, false,
                         readLanguageData)
        != 0) {
        const DataLoad load = lastDataLoad;
        if (failure) {
            *failure = load.asked && !load.found
                ? TextRecognition::failedWith(TextRecognitionFailure::dataMissing, missingDataText(load.file))
                : TextRecognition::failedWith(TextRecognitionFailure::dataUnloadable, unloadableDataText(load.file));
        }
        return nullptr;
    }
    // 2 = Sauvola: local thresholds, so faint ink (dim text) survives beside
    // strong ink on one page.
    loaded->api.SetVariable("thresholding_method", "2");
    engine = std::move(loaded);
    return engine.get();
}

TextRecognition TesseractTextRecognizer::recognizeNow(const QImage &image, StageTimes *times,
                                                      const SecondLook &secondLook)
{
    TextRecognition result;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return TextRecognition::failedWith(TextRecognitionFailure::unreadableImage, noImageText());
    QMutexLocker recognition(&m_recognition);
    const OpenMpSerialScope serial;
    QElapsedTimer timer;
    timer.start();

    // Helper engines not loaded yet load beside this thread's work, so a
    // first recognition does not wait for them one after another. Each slot
    // is touched by its loader only until the latch releases it.
    int unloaded = 0;
    for (int slot = 1; slot < engineCount(); ++slot)
        unloaded += m_engines[std::size_t(slot)] ? 0 : 1;
    std::latch helpersLoaded(unloaded);
    for (int slot = 1; slot < engineCount(); ++slot) {
        if (m_engines[std::size_t(slot)])
            continue;
        m_helpers.start([this, slot, &helpersLoaded]() {
            engineAt(slot, nullptr);
            helpersLoaded.count_down();
        });
    }
    const auto loadersDone = qScopeGuard([&helpersLoaded]() { helpersLoaded.wait(); });

    Engine *first = engineAt(0, &result);
    if (!first)
        return result;
    const QImage pixels = opaquePixels(image);
    const int dpi = resolutionOf(image);

    // Stage 1: the text lines of the page's text blocks, in reading order.
    bool unreadable = false;
    const QList<LayoutTextLine> lines = pageLayout(first->api, pixels, dpi, &unreadable);
    if (unreadable)
        return TextRecognition::failedWith(TextRecognitionFailure::failed, failedText());
    if (times)
        times->layoutNs = timer.nsecsElapsed();

    // A line that spans a wide gap or two backgrounds is read as its runs.
    const QList<LayoutTextLine> runs = LayoutTextLine::pageRuns(lines, pixels);

    // Stage 2: every run read on its own.
    helpersLoaded.wait();
    QList<RunReading> readings;
    for (int i = 0; i < runs.size(); ++i)
        readings.append({i, 1});
    QList<QString> texts(runs.size());
    bool read = readRuns(first, pixels, dpi, runs, readings, &texts);

    // The runs the caller doubts, read again from their cuts at other
    // scales: letters smoothed together at one scale (the blank between two
    // groups of small digits read as one more digit) can stand apart at
    // another.
    QList<RunReading> second;
    if (read && secondLook) {
        for (int i = 0; i < runs.size(); ++i) {
            if (!secondLook(texts[i]))
                continue;
            for (double enlargement : secondLookEnlargements)
                second.append({i, enlargement});
            if (LayoutTextLine::readingScale(runs[i].xHeight) > 1)
                second.append({i, wholePixelEnlargement, true});
        }
    }
    QList<QString> rereadings(second.size());
    if (!second.isEmpty())
        read = readRuns(first, pixels, dpi, runs, second, &rereadings);
    if (times)
        times->linesNs = timer.nsecsElapsed() - times->layoutNs;
    if (!read)
        return TextRecognition::failedWith(TextRecognitionFailure::failed, failedText());

    const double width = pixels.width();
    const double height = pixels.height();
    for (int i = 0; i < runs.size(); ++i) {
        const QString text = withoutLineBreaks(texts[i]);
        if (text.trimmed().isEmpty())
            continue;
        const QRectF &box = runs[i].box;
        RecognizedTextRegion region{text, QRectF(box.left() / width, box.top() / height, box.width() / width,
                                                 box.height() / height)};
        for (int j = 0; j < second.size(); ++j) {
            const QString again = withoutLineBreaks(rereadings[j]);
            if (second[j].run == i && !again.trimmed().isEmpty() && again != text
                && !region.rereadings.contains(again))
                region.rereadings.append(again);
        }
        result.regions.append(region);
    }
    return result;
}

bool TesseractTextRecognizer::readRuns(Engine *first, const QImage &pixels, int dpi,
                                       const QList<LayoutTextLine> &runs, const QList<RunReading> &readings,
                                       QList<QString> *texts)
{
    // Small text is read from an enlarged copy, by as many engines as there
    // are readings to share. The widest runs are handed out first, so no
    // engine is left with a long one at the end while the others wait.
    QList<int> order(readings.size());
    std::iota(order.begin(), order.end(), 0);
    auto widthOf = [&](int reading) {
        return runs[readings[reading].run].box.width() * readings[reading].enlargement;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return widthOf(a) > widthOf(b); });
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto readLines = [&](Engine *engine) {
        tesseract::TessBaseAPI &api = engine->api;
        api.SetPageSegMode(tesseract::PSM_RAW_LINE);
        for (int taken = next++; taken < order.size() && !failed; taken = next++) {
            const int index = order[taken];
            const LayoutTextLine &run = runs[readings[index].run];
            // The shared image is only read.
            const LineCut cut = lineCut(pixels, run, readings[index].enlargement, readings[index].wholePixels);
            api.SetImage(cut.image.constBits(), cut.image.width(), cut.image.height(), 1,
                         int(cut.image.bytesPerLine()));
            api.SetSourceResolution(int(std::lround(dpi * cut.scale)));
            if (api.Recognize(nullptr) != 0) {
                failed = true;
                api.Clear();
                break;
            }
            (*texts)[index] = lineText(api, run, cut);
            api.Clear();
        }
    };
    const int workers = int(std::min<qsizetype>(engineCount(), readings.size()));
    std::latch helpersDone(std::max(0, workers - 1));
    for (int slot = 1; slot < workers; ++slot) {
        m_helpers.start([&, slot]() {
            const OpenMpSerialScope serial;
            // A helper whose engine cannot be loaded reads nothing; the
            // others take its share.
            if (Engine *engine = engineAt(slot, nullptr))
                readLines(engine);
            helpersDone.count_down();
        });
    }
    if (workers > 0)
        readLines(first);
    helpersDone.wait();
    return !failed;
}

void TesseractTextRecognizer::recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook,
                                        QObject *guard, Completion done)
{
    QPointer<QObject> target(guard);
    m_jobs.start([this, image, underPointer, secondLook = std::move(secondLook), target, done = std::move(done)]() {
        // Put back into the pixels as they are read (a copy only when the
        // picture is already in that form).
        TextRecognition result = recognizeNow(underPointer.restoredOnto(opaquePixels(image)), nullptr, secondLook);
        // Queued onto the thread that made this recogniser (the main thread),
        // where the guard is tested: a guard that is gone by then gets nothing.
        QMetaObject::invokeMethod(
            &m_context,
            [target, done, result = std::move(result)]() {
                if (target)
                    done(result);
            },
            Qt::QueuedConnection);
        releaseScratch();
    });
}

void TesseractTextRecognizer::prepare()
{
    m_jobs.start([this] { warmUp(); });
}

bool TesseractTextRecognizer::stopWithin(int milliseconds)
{
    // Queued recognitions are dropped with their answers; helpers are only
    // started by a recognition or a warm-up under way.
    m_jobs.clear();
    const QDeadlineTimer deadline(milliseconds);
    return m_jobs.waitForDone(int(deadline.remainingTime())) && m_helpers.waitForDone(int(deadline.remainingTime()));
}

void TesseractTextRecognizer::warmUp()
{
    QMutexLocker recognition(&m_recognition);
    const int count = engineCount();
    std::latch helpersDone(count - 1);
    for (int slot = 1; slot < count; ++slot) {
        m_helpers.start([&, slot]() {
            engineAt(slot, nullptr);
            helpersDone.count_down();
        });
    }
    engineAt(0, nullptr);
    helpersDone.wait();
}
