#pragma once

#include "capture/SmartRedactionOutcome.h"
#include "model/AnnotationElement.h"
#include "platform/TextRecognizer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class EditorState;


struct SmartRedactionResult
{
    SmartRedactionOutcome::Kind outcome = SmartRedactionOutcome::Kind::noneFound;
    // The status line sentence for this outcome.
    QString status;
    // The redactions this run made, in the order of the selection. When the
    // run's capture was no longer current they were not added to the editor
    // (stale is then true); its own preview can still burn them in.
    QList<AnnotationElement> redactions;
    bool stale = false;
    // Why the run failed (outcome failed).
    ReadingFailure failure;
    int count() const { return int(redactions.size()); }
};

// Covers the sensitive text of a capture with smart-redaction annotations:
// recognises the lines of the image (off the main thread), selects the
// sensitive ones and appends, for each line not covered yet, one annotation of
// the smartRedact tool to the editor. Two roads: on request ("Smart redact"
// texts) and automatic after a capture ("Auto pixelate" texts).
class SmartRedactor : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const SmartRedactionResult &)>;
    // Asked when the recognition returns: is the run's capture still the one
    // the editor shows?
    using StillCurrent = std::function<bool()>;

    explicit SmartRedactor(TextRecognizer &recognizer, QObject *parent = nullptr);

    // Starts a run over `image` and returns at once; `done` runs later on the
    // main thread (never when this redactor or the editor state is gone).
    // When `stillCurrent` answers false at that moment, nothing is added to the
    // editor and its tool is left alone.
    void apply(EditorState *editorState, bool automatic, const QImage &image, StillCurrent stillCurrent,
               Done done);
    // The same, with the text read where a pointer drawn into `image` does
    // not cover it (the redactions are still for `image` as it is).
    void apply(EditorState *editorState, bool automatic, const QImage &image, const UnderPointer &underPointer,
               StillCurrent stillCurrent, Done done);

    // A line's rectangle grown by 0.008 on every side, then kept inside the
    // unit square with a minimum size of 0.03 × 0.022.
    static QRectF redactionRect(const QRectF &lineRect);
    // True when a smartRedact or pixelate annotation covers more than 72% of `rect`.
    static bool hasMatchingRedaction(const QRectF &rect, const QList<AnnotationElement> &annotations);

    // Status texts.
    static QString noScreenshotStatus();
    static QString checkingStatus();
    static QString failureStatus(bool automatic, const QString &description);
    static QString noneFoundStatus(bool automatic);
    static QString allCoveredStatus(bool automatic);
    static QString addedStatus(bool automatic, int count);

    static constexpr double minimumStrength = 22;

private:
    SmartRedactionResult finish(EditorState *editorState, bool automatic, const TextRecognition &recognition,
                                bool stillCurrent) const;

    TextRecognizer &m_recognizer;
};
