// Reports, on stdout, how many threads OpenMP and the text recogniser use:
//   region   a parallel region asking for 4 threads, opened on a fresh thread
//            inside an OpenMpSerialScope: "team <size>", then the size of the
//            same region after the scope ended on that thread: "after <size>"
//   recognize job|caller
//            a recogniser with two engines, loaded first; then one
//            recognition of a page of text, through recognize() (on the
//            recogniser's job thread) or recognizeNow() (on this thread):
//            "lines <n>" and "added <threads the recogniser's loading and
//            the recognition left running>"
// OpenMP reads OMP_THREAD_LIMIT when it is loaded, so every case runs in a
// process of its own with the environment the test gives it.
#include "platform/media/OpenMpSerialScope.h"
#include "platform/media/TesseractTextRecognizer.h"

#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <omp.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int teamSize()
{
    int size = 0;
#pragma omp parallel num_threads(4)
    {
#pragma omp single
        size = omp_get_num_threads();
    }
    return size;
}

// The threads of this process; idle OpenMP workers stay among them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QImage textPage()
{
    QImage image(QSize(900, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(30, 60), QStringLiteral("Invoice number 4417 for March"));
    painter.drawText(QPoint(30, 140), QStringLiteral("Contact billing@example.com today"));
    return image;
}

int recognize(bool onJobThread)
{
    const QImage page = textPage();
    const int before = threadCount();
    TesseractTextRecognizer recognizer(2);
    recognizer.warmUp();
    TextRecognition result;
    if (onJobThread) {
        QEventLoop loop;
        QObject guard;
        recognizer.recognize(page, &guard, [&](const TextRecognition &answer) {
            result = answer;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        result = recognizer.recognizeNow(page);
    }
    if (result.error) {
        std::printf("error %s\n", qPrintable(*result.error));
        return 1;
    }
    std::printf("lines %d\nadded %d\n", int(result.regions.size()), threadCount() - before);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "region") == 0) {
        std::thread thread([] {
            int inside = 0;
            {
                const OpenMpSerialScope serial;
                inside = teamSize();
            }
            std::printf("team %d\nafter %d\n", inside, teamSize());
        });
        thread.join();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "recognize") == 0)
        return recognize(std::strcmp(argv[2], "job") == 0);
    return 2;
}
