// Text recognition benchmark: the program's recogniser plus sensitive-text
// detection against the tesseract command line, on the shared desktop
// fixture (2880 × 1800) and on the same picture scaled smoothly to 0.66×.
//
// Baseline, both scales: `tesseract <png> <out> -l eng`, timed from process
// start to exit: it decodes the PNG, loads the English model, analyses the
// page, reads it and writes the text. It runs twice per round: as a user
// starts it (no OMP_THREAD_LIMIT: OpenMP's default threads, one per core)
// and with OMP_THREAD_LIMIT=1. The goals are set against the first.
//
// ocr-cold (the fixture at 1.0×): this executable started afresh with
// --cold-run, without OMP_THREAD_LIMIT as the program is started, timed the
// same way from process start to exit: it makes a recogniser and loads its
// engines while it decodes the same PNG, recognises the page, runs
// sensitive-text detection and ends its engines: the whole first redaction
// of a freshly started program (goal: at most 1.0× the command line).
//
// ocr (warm, at 1.0× and 0.66×): recognition and detection of the decoded
// picture in this process, with its engines loaded beforehand and lines that
// read almost as a card number or an e-mail address read a second time, as
// smart redaction asks: what the resident program does for each capture, on as many engines at
// once as it uses (one per core, at most 4). The command line side has no warm state to
// keep: each run pays its start, as each use of it does. The slower of the
// two scales against its own baseline is printed (goal: at most 0.5× the
// command line).
//
// Every sample alternates with the others, round after round (baselines
// 1.0×, cold, warm 1.0×, baselines 0.66×, warm 0.66×); each figure is the
// median of its rounds (at least 5). Details go to stderr; stdout gets the
// two result lines, the warm one last:
//   ocr-cold: <ms> ms = <r>x tesseract (<r>x with one thread)
//   ocr: <ms> ms = <r>x tesseract (<r>x with one thread)
#include "BenchSupport.h"
#include "capture/SensitiveTextDetector.h"
#include "platform/media/TesseractTextRecognizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 5;

// Runs `program` (with OMP_THREAD_LIMIT=1 when `limited`, else without it)
// and returns its wall time in milliseconds; negative when it fails.
double processMs(const QString &program, const QStringList &arguments, bool limited)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (limited)
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// One recognition and detection with the engines loaded; milliseconds, or
// negative on a recognition error.
double warmMs(TesseractTextRecognizer &recognizer, const QImage &image, int *lines, int *selected)
{
    QElapsedTimer timer;
    timer.start();
    const TextRecognition result = recognizer.recognizeNow(image, nullptr,
                                                          SensitiveTextDetector::deservesSecondLook);
    const QList<RecognizedTextRegion> sensitive = SensitiveTextDetector::sensitiveTextRegions(result.regions);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.error) {
        std::fprintf(stderr, "bench_ocr: %s\n", qPrintable(*result.error));
        return -1;
    }
    *lines = int(result.regions.size());
    *selected = int(sensitive.size());
    return ms;
}

// The child of a cold sample: the first redaction of a fresh process. The
// engines load while the picture is decoded, as a program that loads them
// when it starts would have them loading while it captures.
int coldRun(const QString &path)
{
    TesseractTextRecognizer recognizer;
    std::thread loading([&recognizer]() { recognizer.warmUp(); });
    QImageReader reader(path);
    const QImage image = reader.read();
    loading.join();
    if (image.isNull())
        return 1;
    const TextRecognition result = recognizer.recognizeNow(image, nullptr,
                                                          SensitiveTextDetector::deservesSecondLook);
    const QList<RecognizedTextRegion> sensitive = SensitiveTextDetector::sensitiveTextRegions(result.regions);
    if (result.error)
        return 1;
    std::printf("%d lines, %d selected\n", int(result.regions.size()), int(sensitive.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--cold-run") == 0)
        return coldRun(QString::fromLocal8Bit(argv[2]));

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
    QTemporaryDir dir;
    const QImage smaller = image.scaled(int(std::lround(image.width() * 0.66)), int(std::lround(image.height() * 0.66)),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString smallerPath = dir.filePath(QStringLiteral("desktop-0.66.png"));
    if (!smaller.save(smallerPath)) {
        std::fprintf(stderr, "bench_ocr: cannot write %s\n", qPrintable(smallerPath));
        return 1;
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString self = QCoreApplication::applicationFilePath();

    TesseractTextRecognizer recognizer;
    recognizer.warmUp();

    // The command line with its default threads and with one, taking turns at going first.
    const auto commandLines = [&out](const QString &png, std::vector<double> &defaults, std::vector<double> &one,
                                     bool oneFirst) {
        const QStringList arguments{png, out, QStringLiteral("-l"), QStringLiteral("eng")};
        if (oneFirst)
            one.push_back(processMs(QStringLiteral("tesseract"), arguments, true));
        defaults.push_back(processMs(QStringLiteral("tesseract"), arguments, false));
        if (!oneFirst)
            one.push_back(processMs(QStringLiteral("tesseract"), arguments, true));
    };
    std::vector<double> tesseractFull, tesseractFullOne, cold, warmFull, tesseractSmaller, tesseractSmallerOne,
        warmSmaller;
    int linesFull = 0, selectedFull = 0, linesSmaller = 0, selectedSmaller = 0;
    for (int round = 0; round < rounds; ++round) {
        commandLines(fixture, tesseractFull, tesseractFullOne, round % 2 == 1);
        cold.push_back(processMs(self, {QStringLiteral("--cold-run"), fixture}, false));
        warmFull.push_back(warmMs(recognizer, image, &linesFull, &selectedFull));
        commandLines(smallerPath, tesseractSmaller, tesseractSmallerOne, round % 2 == 1);
        warmSmaller.push_back(warmMs(recognizer, smaller, &linesSmaller, &selectedSmaller));
        for (const std::vector<double> *samples : {&tesseractFull, &tesseractFullOne, &cold, &warmFull,
                                                   &tesseractSmaller, &tesseractSmallerOne, &warmSmaller})
            if (samples->back() < 0) {
                std::fprintf(stderr, "bench_ocr: a run failed (is tesseract-ocr installed?)\n");
                return 1;
            }
    }

    const double baseFull = bench::median(tesseractFull), baseFullOne = bench::median(tesseractFullOne);
    const double baseSmaller = bench::median(tesseractSmaller), baseSmallerOne = bench::median(tesseractSmallerOne);
    const double coldMs = bench::median(cold);
    const double full = bench::median(warmFull);
    const double small = bench::median(warmSmaller);
    std::fprintf(stderr, "tesseract, default threads: 1.0x %.0f ms, 0.66x %.0f ms; OMP_THREAD_LIMIT=1: 1.0x %.0f ms, "
                         "0.66x %.0f ms\n",
                 baseFull, baseSmaller, baseFullOne, baseSmallerOne);
    std::fprintf(stderr, "cold 1.0x: %.0f ms; warm (%d engines): 1.0x %.0f ms (%d lines, %d selected), "
                         "0.66x %.0f ms (%d lines, %d selected)\n",
                 coldMs, recognizer.engineCount(), full, linesFull, selectedFull, small, linesSmaller, selectedSmaller);
    std::printf("ocr-cold: %.0f ms = %.2fx tesseract (%.2fx with one thread)\n", coldMs, coldMs / baseFull,
                coldMs / baseFullOne);
    const bool smallerIsSlower = small / baseSmaller > full / baseFull;
    const double warm = smallerIsSlower ? small : full;
    std::fprintf(stderr, "warm figure: %s scale\n", smallerIsSlower ? "0.66x" : "1.0x");
    std::printf("ocr: %.0f ms = %.2fx tesseract (%.2fx with one thread)\n", warm,
                warm / (smallerIsSlower ? baseSmaller : baseFull),
                warm / (smallerIsSlower ? baseSmallerOne : baseFullOne));
    return 0;
}
