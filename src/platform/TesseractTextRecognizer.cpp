#include "platform/TesseractTextRecognizer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <numeric>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

namespace {

QString noImageText()
{
    return QStringLiteral("The screenshot file could not be read.");
}

QString noDataText()
{
    return QStringLiteral("The English text recognition data could not be loaded.");
}

QString failedText()
{
    return QStringLiteral("Text recognition failed.");
}

// Pixels of the image kept around a line's box when it is cut out: the margin
// Tesseract itself gives a word before its line recogniser reads it.
constexpr int linePadding = 4;

constexpr int maximumEngines = 4;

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

// The page in grey, computed as Tesseract computes it from colour before
// thresholding (Leptonica's luminance weights and rounding), so the layout is
// the one the colour page gives. Handing Tesseract the colour page costs more
// than its thresholding: it converts pixel by pixel into fresh memory four
// times the size of this one, and converts that to grey again.
PixPointer greyPage(const QImage &pixels)
{
    PixPointer pix(pixCreateNoInit(pixels.width(), pixels.height(), 8));
    if (!pix)
        return pix;
    l_uint32 *data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        l_uint32 *line = data + std::ptrdiff_t(y) * wordsPerLine;
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb rgb = source[x];
            const auto grey = l_int32(L_RED_WEIGHT * qRed(rgb) + L_GREEN_WEIGHT * qGreen(rgb)
                                      + L_BLUE_WEIGHT * qBlue(rgb) + 0.5);
            SET_DATA_BYTE(line, x, grey);
        }
    }
    return pix;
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

TesseractTextRecognizer::Engine *TesseractTextRecognizer::engineAt(int slot, QString *error)
{
    // Each slot is only touched by the one thread that uses it during the
    // current recognition (or warm-up), which holds m_recognition for it.
    std::unique_ptr<Engine> &engine = m_engines[std::size_t(slot)];
    if (engine)
        return engine.get();
    auto loaded = std::make_unique<Engine>();
    const QByteArray path = m_dataPath.toLocal8Bit();
    if (loaded->api.Init(path.isEmpty() ? nullptr : path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        *error = noDataText();
        return nullptr;
    }
    // 2 = Sauvola: local thresholds, so text on dark and light backgrounds of
    // one screen both survive and neighbouring windows stay apart.
    loaded->api.SetVariable("thresholding_method", "2");
    // No debug output files or console chatter.
    loaded->api.SetVariable("debug_file", "/dev/null");
    engine = std::move(loaded);
    return engine.get();
}

TextRecognition TesseractTextRecognizer::recognizeNow(const QImage &image, StageTimes *times)
{
    TextRecognition result;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        result.error = noImageText();
        return result;
    }
    QMutexLocker recognition(&m_recognition);
    QElapsedTimer timer;
    timer.start();

    QString error;
    Engine *first = engineAt(0, &error);
    if (!first) {
        result.error = error;
        return result;
    }
    const QImage pixels = opaquePixels(image);
    const int dpi = resolutionOf(image);

    // Stage 1: the text lines of the page's text blocks, in reading order.
    // Lines of image, rule and noise blocks are left out, as a whole-page
    // recognition leaves them out.
    QList<QRect> lines;
    {
        tesseract::TessBaseAPI &api = first->api;
        api.SetPageSegMode(tesseract::PSM_AUTO);
        const PixPointer grey = greyPage(pixels);
        if (!grey) {
            result.error = failedText();
            return result;
        }
        // Tesseract keeps a copy of its own.
        api.SetImage(grey.get());
        api.SetSourceResolution(dpi);
        // Null for an empty page.
        std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
        if (it) {
            do {
                if (!PTIsTextType(it->BlockType()))
                    continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                // Tesseract's boxes are in pixels from the top-left corner already.
                const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
                if (!box.isEmpty())
                    lines.append(box);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        it.reset();
        api.Clear();
    }
    if (times)
        times->layoutNs = timer.nsecsElapsed();

    // Stage 2: every line read on its own, by as many engines as there are
    // lines to share. The widest lines are handed out first, so no engine is
    // left with a long line at the end while the others wait.
    QList<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lines[a].width() > lines[b].width(); });
    QList<QString> texts(lines.size());
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const QRect bounds = pixels.rect();
    auto readLines = [&](Engine *engine) {
        tesseract::TessBaseAPI &api = engine->api;
        api.SetPageSegMode(tesseract::PSM_RAW_LINE);
        for (int taken = next++; taken < order.size() && !failed; taken = next++) {
            const int index = order[taken];
            const QRect cut = lines[index].adjusted(-linePadding, -linePadding, linePadding, linePadding) & bounds;
            // In colour, as the line recogniser reads a whole page. The
            // shared image is only read.
            const QImage line = pixels.copy(cut).convertToFormat(QImage::Format_RGB888);
            api.SetImage(line.constBits(), line.width(), line.height(), 3, int(line.bytesPerLine()));
            api.SetSourceResolution(dpi);
            if (api.Recognize(nullptr) != 0) {
                failed = true;
                api.Clear();
                break;
            }
            std::unique_ptr<char[]> utf8(api.GetUTF8Text());
            if (utf8)
                texts[index] = QString::fromUtf8(utf8.get());
            api.Clear();
        }
    };
    const int workers = int(std::min<qsizetype>(engineCount(), lines.size()));
    std::latch helpersDone(std::max(0, workers - 1));
    for (int slot = 1; slot < workers; ++slot) {
        m_helpers.start([&, slot]() {
            QString helperError;
            // A helper whose engine cannot be loaded reads nothing; the
            // others take its share.
            if (Engine *engine = engineAt(slot, &helperError))
                readLines(engine);
            helpersDone.count_down();
        });
    }
    if (workers > 0)
        readLines(first);
    helpersDone.wait();
    if (times)
        times->linesNs = timer.nsecsElapsed() - times->layoutNs;
    if (failed) {
        result.error = failedText();
        return result;
    }

    const double width = pixels.width();
    const double height = pixels.height();
    for (int i = 0; i < lines.size(); ++i) {
        QString text = texts[i];
        // Tesseract ends every line with a line break of its own.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (text.trimmed().isEmpty())
            continue;
        const QRect &box = lines[i];
        result.regions.append({text, QRectF(box.left() / width, box.top() / height, box.width() / width,
                                            box.height() / height)});
    }
    return result;
}

void TesseractTextRecognizer::recognize(const QImage &image, QObject *guard, Completion done)
{
    QPointer<QObject> target(guard);
    m_jobs.start([this, image, target, done = std::move(done)]() {
        TextRecognition result = recognizeNow(image);
        // Queued onto the thread that made this recogniser (the main thread),
        // where the guard is tested: a guard that is gone by then gets nothing.
        QMetaObject::invokeMethod(
            &m_context,
            [target, done, result = std::move(result)]() {
                if (target)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

void TesseractTextRecognizer::warmUp()
{
    QMutexLocker recognition(&m_recognition);
    const int count = engineCount();
    std::latch helpersDone(count - 1);
    for (int slot = 1; slot < count; ++slot) {
        m_helpers.start([&, slot]() {
            QString error;
            engineAt(slot, &error);
            helpersDone.count_down();
        });
    }
    QString error;
    engineAt(0, &error);
    helpersDone.wait();
}
