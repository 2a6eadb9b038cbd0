// Text recognition benchmark. The desktop fixture (2880 × 1800) is read by
// the program's recogniser, warm (its engines loaded beforehand; the load is
// printed apart), and its lines go through sensitive-text detection: the
// median of 5 runs, with the medians of its stages (page layout, reading the
// lines) printed apart. The baseline, in the same run, is the tesseract command
// line on the same file (`tesseract <fixture> <out>`), once with
// OMP_THREAD_LIMIT=1 and once with its default, alternated; the faster counts.
#include "BenchSupport.h"
#include "capture/SensitiveTextDetector.h"
#include "platform/OpenMpThreadLimit.h"
#include "platform/TesseractTextRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One run of the tesseract command line, in milliseconds; negative on failure.
double tesseractMs(const QString &fixture, const QString &outBase, bool limitThreads)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (limitThreads)
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("tesseract"), {fixture, outBase});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    OpenMpThreadLimit::ensureSetAtStart(argv);
    QCoreApplication app(argc, argv);

    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    if (fixture.isEmpty()) {
        std::fprintf(stderr, "bench_ocr: desktop-2880x1800.png not found (set VELMORAX_FIXTURES)\n");
        return 1;
    }
    QImageReader reader(fixture);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "bench_ocr: cannot read %s\n", qPrintable(fixture));
        return 1;
    }

    TesseractTextRecognizer recognizer;
    QElapsedTimer load;
    load.start();
    recognizer.warmUp();
    std::printf("load: %.0f ms (%d engines, loaded once)\n", load.nsecsElapsed() / 1e6, recognizer.engineCount());

    std::vector<double> times;
    std::vector<double> layoutTimes;
    std::vector<double> lineTimes;
    int lines = 0;
    int selected = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        TesseractTextRecognizer::StageTimes stages;
        const TextRecognition result = recognizer.recognizeNow(image, &stages);
        const QList<RecognizedTextRegion> sensitive = SensitiveTextDetector::sensitiveTextRegions(result.regions);
        times.push_back(timer.nsecsElapsed() / 1e6);
        layoutTimes.push_back(stages.layoutNs / 1e6);
        lineTimes.push_back(stages.linesNs / 1e6);
        if (result.error) {
            std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(*result.error));
            return 1;
        }
        lines = int(result.regions.size());
        selected = int(sensitive.size());
    }
    const double ours = bench::median(times);
    std::printf("recognition + detection: %d lines, %d selected, median of 5 %.0f ms (layout %.0f ms, lines %.0f ms)\n",
                lines, selected, ours, bench::median(layoutTimes), bench::median(lineTimes));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const double limited = tesseractMs(fixture, out, true);
    const double unlimited = tesseractMs(fixture, out, false);
    if (limited < 0 && unlimited < 0) {
        std::fprintf(stderr, "bench_ocr: the tesseract command failed (install tesseract-ocr)\n");
        return 1;
    }
    std::printf("tesseract: OMP_THREAD_LIMIT=1 %.0f ms, default %.0f ms\n", limited, unlimited);
    const double baseline = limited < 0 ? unlimited : unlimited < 0 ? limited : std::min(limited, unlimited);
    std::printf("ocr: %.0f ms = %.2fx tesseract (goal <= 0.5)\n", ours, ours / baseline);
    return 0;
}
