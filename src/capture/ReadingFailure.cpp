/*
 * Builds the sentences shown when a capture could not be checked for sensitive text. of() and
 * tookTooLong() make the value; needsMending() separates causes that need something installed from
 * those Redact alone can retry. why(), wayOn(), placeholder() and caption() then compose their
 * texts from the shared static sentences. Every text depends only on cause and description, so
 * equal values give the same words.
 */
#include "capture/ReadingFailure.h"

namespace {

// Shared by wayOn() and checkAgainText(), so both end with the same words.
QString turnOffText()
{
    return QStringLiteral("turn off \u201cAuto pixelate sensitive text\u201d in Settings \u2192 Privacy.");
}

} // namespace

ReadingFailure ReadingFailure::of(const TextRecognition &recognition)
{
    // A missing error becomes an empty description, which why() then leaves out.
    return ReadingFailure{recognition.failure, recognition.error.value_or(QString())};
}

ReadingFailure ReadingFailure::tookTooLong()
{
    return ReadingFailure{TextRecognitionFailure::timedOut, tookTooLongText()};
}

bool ReadingFailure::needsMending() const
{
    switch (cause) {
    case TextRecognitionFailure::dataMissing:
    case TextRecognitionFailure::dataUnloadable:
    case TextRecognitionFailure::recognizerMissing:
        return true;
    case TextRecognitionFailure::unreadableImage:
    case TextRecognitionFailure::failed:
    case TextRecognitionFailure::timedOut:
        return false;
    }
    // Reached only for a cause value outside the listed enumerators.
    return false;
}

QString ReadingFailure::why() const
{
    // Checked first because a timeout needs no mending, so it gets its own sentence instead of the
    // not-checked one.
    if (cause == TextRecognitionFailure::timedOut)
        return tookTooLongText();
    // The recogniser's sentence is added only for causes needing mending, where it names what to
    // install; an empty description leaves just the base sentence.
    if (needsMending() && !description.isEmpty())
        return notCheckedText() + QLatin1Char(' ') + description;
    return notCheckedText();
}

QString ReadingFailure::wayOn(bool offerTurningOff) const
{
    QString first;
    // The three mendable causes set a first step and go on to the shared ending below; the others
    // return a whole sentence here.
    switch (cause) {
    case TextRecognitionFailure::dataMissing:
        first = QStringLiteral("Install the package %1, then").arg(dataPackage());
        break;
    case TextRecognitionFailure::dataUnloadable:
        first = QStringLiteral("Reinstall the package %1, then").arg(dataPackage());
        break;
    case TextRecognitionFailure::recognizerMissing:
        first = QStringLiteral("Install what it needs (the README's set-up lists it), start Velmorax again, then");
        break;
    case TextRecognitionFailure::unreadableImage:
    case TextRecognitionFailure::failed:
    case TextRecognitionFailure::timedOut:
        if (offerTurningOff)
            return checkAgainText();
        return QStringLiteral("Choose Redact in the editor to check it again.");
    }
    const QString redact = first + QStringLiteral(" choose Redact in the editor to check it again");
    // For dataMissing with offerTurningOff this gives "Install the package tesseract-ocr-eng, then
    // choose Redact in the editor to check it again, or turn off …"; without it, the sentence ends
    // in a full stop.
    return offerTurningOff ? redact + QStringLiteral(", or ") + turnOffText() : redact + QLatin1Char('.');
}

QString ReadingFailure::placeholder() const
{
    return why() + QLatin1Char(' ') + wayOn();
}

QString ReadingFailure::caption() const
{
    switch (cause) {
    case TextRecognitionFailure::dataMissing:
        return QStringLiteral("Not checked: text recognition data missing. Install %1.").arg(dataPackage());
    case TextRecognitionFailure::dataUnloadable:
        return QStringLiteral("Not checked: text recognition data unusable. Reinstall %1.").arg(dataPackage());
    case TextRecognitionFailure::recognizerMissing:
        return QStringLiteral("Not checked: the media module could not be loaded.");
    case TextRecognitionFailure::timedOut:
        return QStringLiteral("Not checked: it took too long. Choose Redact in the editor.");
    case TextRecognitionFailure::unreadableImage:
    case TextRecognitionFailure::failed:
        break;
    }
    // unreadableImage and failed break out of the switch to share this general caption.
    return QStringLiteral("Not checked for sensitive text. Choose Redact in the editor.");
}

QString ReadingFailure::notCheckedText()
{
    return QStringLiteral("The screenshot could not be checked for sensitive text.");
}

QString ReadingFailure::tookTooLongText()
{
    return QStringLiteral("Checking the screenshot for sensitive text took too long.");
}

QString ReadingFailure::checkAgainText()
{
    return QStringLiteral("Choose Redact in the editor to check it again, or ") + turnOffText();
}

QString ReadingFailure::checkingText()
{
    return QStringLiteral("Checking for sensitive text...");
}

QString ReadingFailure::dataPackage()
{
    return QStringLiteral("tesseract-ocr-eng");
}
