#pragma once

#include "platform/ScreenGrabber.h"

#include <QMutex>
#include <QThread>
#include <QStringList>

// Hands out a set image (or an error) and records what was asked. Safe to
// call from the store's worker thread.
class FakeScreenGrabber : public ScreenGrabber
{
public:
    Result grab(const QString &screenName, bool withCursor) override
    {
        QMutexLocker lock(&mutex);
        requests.append(screenName);
        threads.append(QThread::currentThread());
        lastWithCursor = withCursor;
        if (image.isNull())
            return {QImage(), error.isEmpty() ? QStringLiteral("no image") : error, {}};
        return {image, QString(), withCursor ? underPointer : UnderPointer()};
    }

    QMutex mutex;
    QImage image;
    // What the pointer drawn into `image` covered, if it was drawn.
    UnderPointer underPointer;
    QString error;
    QStringList requests;
    // The thread of each grab.
    QList<QThread *> threads;
    bool lastWithCursor = false;
};
