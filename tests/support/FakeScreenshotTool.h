#pragma once

#include "platform/SystemScreenshotTool.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSemaphore>

// Stands in for the screenshot program: writes `image` to the output path
// (unless it is null), then reports `result`. With `holdUntilReleased` set,
// run() waits until release() is called, so a test can act while a capture
// is running.
class FakeScreenshotTool : public SystemScreenshotTool
{
public:
    struct Call
    {
        Selection selection;
        QRect screenGeometry;
        QString outputPath;
    };

    Result run(Selection selection, const QRect &screenGeometry, const QString &outputPath) override
    {
        {
            QMutexLocker lock(&mutex);
            calls.append({selection, screenGeometry, outputPath});
        }
        if (holdUntilReleased)
            gate.acquire();
        QMutexLocker lock(&mutex);
        if (!image.isNull())
            image.save(outputPath, "png");
        return result;
    }

    void release() { gate.release(); }
    int callCount()
    {
        QMutexLocker lock(&mutex);
        return int(calls.size());
    }

    QMutex mutex;
    QSemaphore gate;
    bool holdUntilReleased = false;
    QImage image;
    Result result;
    QList<Call> calls;
};
