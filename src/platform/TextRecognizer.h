#pragma once

#include "platform/UnderPointer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One recognised line of text: the text exactly as the recogniser read it
// (never empty) and its box in unit coordinates of the image (fractions of the
// width and height, origin top-left, y downward).
struct RecognizedTextRegion
{
    QString text;
    QRectF rect;
    // Other readings of the same line, from other preparations of its
    // pixels: made only for a line the recognition was asked to look at
    // twice (TextRecognizer::SecondLook), empty otherwise.
    QStringList rereadings{};
};

// Why a recognition has no lines to give: what the user has to do about
// it depends on it (install the language data, or just try again).
enum class TextRecognitionFailure {
    // The picture could not be read.
    unreadableImage,
    // The English language data is not where the recogniser looks for it.
    dataMissing,
    // The language data is there but could not be loaded (damaged,
    // unreadable, of another version).
    dataUnloadable,
    // The recogniser itself could not be loaded (the media module).
    recognizerMissing,
    // The recogniser failed on this picture.
    failed,
    // No answer came within the bound its caller set (a recogniser that
    // hangs: its data on a stalled mount or a pipe nobody writes). No
    // recogniser answers this; the caller that stopped waiting notes it.
    timedOut,
};

// The answer of one recognition: the lines in reading order, or an error
// description and its cause (the lines are then empty).
struct TextRecognition
{
    QList<RecognizedTextRegion> regions;
    std::optional<QString> error;
    // Why, when `error` is set.
    TextRecognitionFailure failure = TextRecognitionFailure::failed;

    static TextRecognition failedWith(TextRecognitionFailure failure, const QString &description)
    {
        return TextRecognition{{}, description, failure};
    }
};

// Finds the lines of text in an image, away from the calling thread.
class TextRecognizer
{
public:
    using Completion = std::function<void(const TextRecognition &)>;
    // Which lines deserve a second look: a line whose first reading this
    // answers true for is read once more from other preparations of its
    // pixels, and those readings come back with it (rereadings). Asked once
    // per line, on the recogniser's threads, so it must be safe to call
    // from any thread.
    using SecondLook = std::function<bool(const QString &text)>;

    virtual ~TextRecognizer() = default;

    // Starts recognising `image` and returns at once. `done` runs later on the
    // thread of `guard` (the main thread), unless `guard` has been destroyed
    // by then: then nothing runs. A null image answers with the error
    // "The screenshot file could not be read." (unreadableImage).
    void recognize(const QImage &image, QObject *guard, Completion done)
    {
        recognize(image, UnderPointer(), SecondLook(), guard, std::move(done));
    }
    // The same, reading `image` with what a pointer drawn into it covered
    // put back (the copy that takes is made away from the calling thread);
    // the regions are those of `image`.
    void recognize(const QImage &image, const UnderPointer &underPointer, QObject *guard, Completion done)
    {
        recognize(image, underPointer, SecondLook(), guard, std::move(done));
    }
    // The same, reading the lines `secondLook` doubts a second time (no
    // line when it is empty).
    virtual void recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook,
                           QObject *guard, Completion done) = 0;

    // Starts loading what a recognition needs (language data, engines) in
    // the background and returns at once; a recognition asked for meanwhile
    // waits for it. Nothing is loaded twice.
    virtual void prepare() = 0;

    // For the owner's end: drops the recognitions not begun yet and waits up
    // to `milliseconds` for those under way; true when nothing runs any more.
    // A recogniser still at work then (its data on a stalled mount or a pipe
    // nobody writes, a recognition that will not stop) must not be
    // destroyed: its threads still use it. By default nothing runs.
    virtual bool stopWithin(int milliseconds)
    {
        Q_UNUSED(milliseconds)
        return true;
    }
};
