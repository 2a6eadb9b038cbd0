#pragma once

#include "platform/TextRecognizer.h"

#include <QList>
#include <QPointer>

// A recogniser that answers with scripted lines or a scripted error. Answers
// are held until finish() (or finishOne()), so tests decide what happens in
// between; a guard that is gone by then receives nothing, as with the real one.
class FakeTextRecognizer : public TextRecognizer
{
public:
    TextRecognition answer;
    // The pixels each recognition read: its image with what a pointer
    // covered put back.
    QList<QImage> images;
    // What each recognition was asked to look at twice.
    QList<SecondLook> secondLooks;

    using TextRecognizer::recognize;
    void recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook, QObject *guard,
                   Completion done) override
    {
        images.append(underPointer.restoredOnto(image));
        secondLooks.append(secondLook);
        TextRecognition result = answer;
        if (image.isNull())
            result = TextRecognition::failedWith(TextRecognitionFailure::unreadableImage,
                                                 QStringLiteral("The screenshot file could not be read."));
        m_pending.append({QPointer<QObject>(guard), std::move(done), result});
    }

    void prepare() override { ++prepares; }
    int prepares = 0;

    int pending() const { return int(m_pending.size()); }

    // Delivers the oldest held answer.
    void finishOne()
    {
        if (m_pending.isEmpty())
            return;
        Pending next = m_pending.takeFirst();
        if (next.guard)
            next.done(next.result);
    }

    void finish()
    {
        while (!m_pending.isEmpty())
            finishOne();
    }

    void setLines(const QList<RecognizedTextRegion> &lines)
    {
        answer = TextRecognition{lines, std::nullopt};
    }
    void setError(const QString &description, TextRecognitionFailure cause = TextRecognitionFailure::failed)
    {
        answer = TextRecognition::failedWith(cause, description);
    }

private:
    struct Pending
    {
        QPointer<QObject> guard;
        Completion done;
        TextRecognition result;
    };
    QList<Pending> m_pending;
};
