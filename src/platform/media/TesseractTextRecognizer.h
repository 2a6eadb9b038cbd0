#pragma once

#include "platform/media/LayoutTextLine.h"
#include "platform/TextRecognizer.h"

#include <QMutex>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

// TextRecognizer on Tesseract 5: English, LSTM engine, Sauvola thresholding
// (local thresholds keep faint lines beside strong ones).
//
// Tesseract finds and reads dark text on light. Neither stage is handed the
// image itself but its ink (TextInk): every pixel as dark as it differs from
// the background around it, so light text on dark, mid-tone or coloured
// backgrounds, and text on gradients, reach it as dark text on white.
//
// A recognition runs in two stages. First one engine analyses the page
// layout (automatic page segmentation) on the ink of the whole image, and
// lists the text lines of its text blocks with their words. When the smaller
// text of the page is too small for the layout to find its lines (letters
// under 9 pixels, about half the size of ordinary screen text), the layout
// runs once more on the ink enlarged until those letters are 12 pixels high,
// by at most 3×. Lines are then cut into runs where their words are far
// apart or change background (see LayoutTextLine), and the runs are read as
// single raw lines, each cut from the image with a small margin, scaled to
// Tesseract's best letter size (small text enlarged up to 4×) and turned
// into ink of its own (backgrounds followed along the line), by all engines
// at once. Run boxes come from the layout, mapped back to the image's pixels,
// so they do not depend on the scale a run was read at. A run whose reading
// the caller doubts (SecondLook) is then read again, from cuts enlarged
// further and reduced (and, for small text, from one enlarged by whole
// pixels), by all engines at once; those readings come back beside the
// first.
//
// Engines are loaded once and kept for the life of the recogniser (loading
// the language model costs more than reading a screen; each takes about
// 25 MB). One recognition uses them all, so recognitions run one after
// another, on threads of the recogniser's own: never on the GUI thread for
// recognize(). Every thread reading for a recognition runs Tesseract's
// OpenMP regions on itself alone (OpenMpSerialScope): the engines are the
// parallelism.
class TesseractTextRecognizer : public TextRecognizer
{
public:
    // How long the stages of one recognition took, in nanoseconds.
    struct StageTimes
    {
        qint64 layoutNs = 0;
        qint64 linesNs = 0;
    };

    // The engine count used when none is given: one per core, at most 4.
    static int defaultEngineCount();

    // engines: how many engines read lines at once (0 = defaultEngineCount());
    // dataPath: the folder holding eng.traineddata; empty = Tesseract's own default.
    explicit TesseractTextRecognizer(int engines = 0, const QString &dataPath = QString());
    ~TesseractTextRecognizer() override;

    using TextRecognizer::recognize;
    void recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook, QObject *guard,
                   Completion done) override;
    // warmUp() on the recognitions' thread: a recognition asked for after
    // this call runs once the engines are in.
    void prepare() override;
    bool stopWithin(int milliseconds) override;

    // The recognition itself, on the calling thread and the recogniser's
    // line-reading threads. Waits while another recognition runs. The runs
    // `secondLook` doubts are read again after the others (their time
    // counts to linesNs).
    TextRecognition recognizeNow(const QImage &image, StageTimes *times = nullptr,
                                 const SecondLook &secondLook = SecondLook());

    // Loads every engine now, so the first recognition does not pay for it.
    // Blocks until done.
    void warmUp();

    int engineCount() const { return int(m_engines.size()); }

private:
    struct Engine;
    // The engine in `slot`, loaded on first use; null when the language
    // data cannot be loaded (`failure`, when given, then says why: missing
    // or unloadable, naming the file Tesseract looked for).
    Engine *engineAt(int slot, TextRecognition *failure);
    // One reading of a run: which run, and by how much more than its reading
    // scale its cut is enlarged.
    struct RunReading
    {
        int run = 0;
        double enlargement = 1;
        // Enlarged by a whole number of pixels for each of the cut's,
        // without smoothing.
        bool wholePixels = false;
    };
    // Makes every reading into `texts` (same order), with `first` and the
    // helper engines at once; false when Tesseract failed on one.
    bool readRuns(Engine *first, const QImage &pixels, int dpi, const QList<LayoutTextLine> &runs,
                  const QList<RunReading> &readings, QList<QString> *texts);

    QString m_dataPath;
    // Lives on the constructing thread: answers are delivered through it.
    QObject m_context;
    // One thread: recognitions started by recognize() run on it in turn.
    QThreadPool m_jobs;
    // engineCount() - 1 threads that read lines beside the recognising thread.
    QThreadPool m_helpers;
    // Held for a whole recognition (and a warm-up): the engines serve one at a time.
    QMutex m_recognition;
    std::vector<std::unique_ptr<Engine>> m_engines;
};
