#include "platform/TesseractTextRecognizer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <cmath>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

QString noImageText()
{
    return QStringLiteral("The screenshot file could not be read.");
}

} // namespace

struct TesseractTextRecognizer::Engine
{
    tesseract::TessBaseAPI api;
};

TesseractTextRecognizer::TesseractTextRecognizer(int threads, const QString &dataPath)
    : m_dataPath(dataPath)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
    // Threads stay alive, and so do their loaded engines.
    m_pool.setExpiryTimeout(-1);
}

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    m_pool.waitForDone();
    // Engines are ended here, on this thread: Tesseract's End() touches no
    // thread-local state.
    for (Engine *engine : std::as_const(m_engines)) {
        engine->api.End();
        delete engine;
    }
}

TesseractTextRecognizer::Engine *TesseractTextRecognizer::engineForThisThread(QString *error)
{
    const Qt::HANDLE thread = QThread::currentThreadId();
    {
        QMutexLocker lock(&m_mutex);
        if (Engine *engine = m_engines.value(thread))
            return engine;
    }
    auto engine = std::make_unique<Engine>();
    const QByteArray path = m_dataPath.toLocal8Bit();
    if (engine->api.Init(path.isEmpty() ? nullptr : path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        *error = QStringLiteral("The English text recognition data could not be loaded.");
        return nullptr;
    }
    engine->api.SetPageSegMode(tesseract::PSM_AUTO);
    // 2 = Sauvola: local thresholds, so text on dark and light backgrounds of
    // one screen both survive and neighbouring windows stay apart.
    engine->api.SetVariable("thresholding_method", "2");
    // No debug output files or console chatter.
    engine->api.SetVariable("debug_file", "/dev/null");
    QMutexLocker lock(&m_mutex);
    m_engines.insert(thread, engine.get());
    return engine.release();
}

TextRecognition TesseractTextRecognizer::recognizeNow(const QImage &image)
{
    TextRecognition result;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        result.error = noImageText();
        return result;
    }
    QString error;
    Engine *engine = engineForThisThread(&error);
    if (!engine) {
        result.error = error;
        return result;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tesseract::TessBaseAPI &api = engine->api;
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    // Screens are about 96 dpi. Without a resolution Tesseract guesses one
    // from the text size and then joins lines of neighbouring windows.
    const int dpi = image.dotsPerMeterX() > 0 ? int(std::lround(image.dotsPerMeterX() * 0.0254)) : 96;
    api.SetSourceResolution(dpi >= 70 ? dpi : 96);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        result.error = QStringLiteral("Text recognition failed.");
        return result;
    }
    const double width = rgb.width();
    const double height = rgb.height();
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!utf8)
                continue;
            QString text = QString::fromUtf8(utf8.get());
            // Tesseract ends every line with a line break of its own.
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (text.trimmed().isEmpty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            // Tesseract's boxes are in pixels from the top-left corner already.
            result.regions.append({text, QRectF(left / width, top / height, (right - left) / width,
                                                (bottom - top) / height)});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return result;
}

void TesseractTextRecognizer::recognize(const QImage &image, QObject *guard, Completion done)
{
    QPointer<QObject> target(guard);
    m_pool.start([this, image, target, done = std::move(done)]() {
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
    const int threads = m_pool.maxThreadCount();
    QMutex mutex;
    QWaitCondition allArrived;
    int arrived = 0;
    for (int i = 0; i < threads; ++i) {
        m_pool.start([&]() {
            QString error;
            engineForThisThread(&error);
            // Hold this thread until every task has one, so each lands on its own thread.
            QMutexLocker lock(&mutex);
            if (++arrived == threads)
                allArrived.wakeAll();
            else
                while (arrived < threads)
                    allArrived.wait(&mutex);
        });
    }
    m_pool.waitForDone();
}
