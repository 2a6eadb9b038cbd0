#pragma once

#include "platform/TextRecognizer.h"

#include <QString>

// Why a capture's text could not be checked for sensitive text, and what
// the user can do about it, in the words every place that refuses or
// withholds the capture uses (the refusals of a copy, pin, save or drag, the
// history's and the editor's placeholders, a carousel card).
//
// A reading that failed for a reason Redact alone cannot mend (the language
// data missing or unusable, the recogniser not loaded) names it and what to
// install first; any other failure, and a reading that took too long, only
// needs Redact to try again. Turning off automatic redaction is always the
// other way on while it is on.
struct ReadingFailure
{
    TextRecognitionFailure cause = TextRecognitionFailure::failed;
    // The recogniser's own sentence (which file is missing, say); may be empty.
    QString description;

    // Why a recognition that failed gave no lines.
    static ReadingFailure of(const TextRecognition &recognition);
    // No answer came within the reading's bound.
    static ReadingFailure tookTooLong();

    // Redact cannot succeed until something outside the program is mended.
    bool needsMending() const;

    // What happened: "The screenshot could not be checked for sensitive
    // text." (with the recogniser's sentence after it when Redact alone
    // cannot mend it), or that the check took too long.
    QString why() const;
    // What to do about it; `offerTurningOff`: automatic redaction is on, so
    // turning it off is the other way on.
    QString wayOn(bool offerTurningOff = true) const;
    // why() and wayOn(): what the history's detail and the editor show in
    // the capture's place.
    QString placeholder() const;
    // A few words for a place as small as a carousel card: the cause and
    // the first step.
    QString caption() const;

    // The sentences the texts are made of.
    static QString notCheckedText();
    static QString tookTooLongText();
    static QString checkAgainText();
    static QString checkingText();
    // The package that holds the English language data (the README's
    // set-up installs it).
    static QString dataPackage();

    bool operator==(const ReadingFailure &other) const = default;
};
