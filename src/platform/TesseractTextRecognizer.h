#pragma once

#include "platform/TextRecognizer.h"

#include <QHash>
#include <QMutex>
#include <QThreadPool>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// TextRecognizer on Tesseract 5: English, LSTM engine, automatic page
// segmentation, Sauvola thresholding (the default Otsu thresholding joins
// lines of dark and light windows that share a row into one box, and loses
// lines on dark backgrounds).
//
// Work runs on a small pool of its own. Each pool thread keeps one
// initialised engine for the life of the recogniser (loading the language
// model costs more than recognising a screen), and its threads never expire.
// Tesseract's OpenMP threads are limited by OMP_THREAD_LIMIT, which the
// program sets before it starts (see main).
class TesseractTextRecognizer : public TextRecognizer
{
public:
    // dataPath: the folder holding eng.traineddata; empty = Tesseract's own default.
    explicit TesseractTextRecognizer(int threads = 2, const QString &dataPath = QString());
    ~TesseractTextRecognizer() override;

    void recognize(const QImage &image, QObject *guard, Completion done) override;

    // The recognition itself, on the calling thread, with that thread's engine.
    TextRecognition recognizeNow(const QImage &image);

    // Loads an engine on every pool thread now, so the first recognition does
    // not pay for it. Blocks until done.
    void warmUp();

private:
    struct Engine;
    Engine *engineForThisThread(QString *error);

    QString m_dataPath;
    // Lives on the constructing thread: answers are delivered through it.
    QObject m_context;
    QThreadPool m_pool;
    QMutex m_mutex;
    QHash<Qt::HANDLE, Engine *> m_engines;
};
