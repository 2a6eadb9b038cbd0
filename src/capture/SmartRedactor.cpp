/*
 * Turns recognised text lines into smartRedact annotations. apply hands the image to the
 * recogniser and returns at once. The recogniser's callback drops the run if the editor state was
 * destroyed meanwhile, then asks stillCurrent and passes everything to finish. finish sorts the
 * run into failed, noneFound, allCovered or added. For each selected line it pads the rectangle
 * and skips it when an existing smartRedact or pixelate annotation already covers most of it. Only
 * a current run changes the editor (appending annotations and switching the tool to cursor); a
 * stale run only collects its redactions in the result.
 */
#include "capture/SmartRedactor.h"

#include "capture/SensitiveTextDetector.h"
#include "model/EditorState.h"
#include "model/UnitGeometry.h"

#include <QPointer>

#include <algorithm>

namespace {

// Padding in unit coordinates added to each side of a recognised line before it becomes a
// redaction.
constexpr double kMargin = 0.008;
constexpr double kMinimumWidth = 0.03;
constexpr double kMinimumHeight = 0.022;
// Share of a new rectangle's area that an existing redaction must exceed for the line to count as
// already covered.
constexpr double kCoverage = 0.72;

// Names the run in failure texts, so an automatic run reads "Auto pixelate failed: …".
QString actionName(bool automatic)
{
    return automatic ? QStringLiteral("Auto pixelate") : QStringLiteral("Smart redact");
}

} // namespace

SmartRedactor::SmartRedactor(TextRecognizer &recognizer, QObject *parent)
    : QObject(parent)
    , m_recognizer(recognizer)
{
}

QString SmartRedactor::noScreenshotStatus()
{
    return QStringLiteral("No screenshot to redact yet.");
}

QString SmartRedactor::checkingStatus()
{
    return QStringLiteral("Checking capture for sensitive text...");
}

QString SmartRedactor::failureStatus(bool automatic, const QString &description)
{
    return actionName(automatic) + QStringLiteral(" failed: ") + description;
}

QString SmartRedactor::noneFoundStatus(bool automatic)
{
    return automatic ? QStringLiteral("Checked capture. No sensitive text found.")
                     : QStringLiteral("No obvious sensitive text found.");
}

QString SmartRedactor::allCoveredStatus(bool automatic)
{
    return automatic ? QStringLiteral("Sensitive text was already pixelated.")
                     : QStringLiteral("Those sensitive areas are already redacted.");
}

QString SmartRedactor::addedStatus(bool automatic, int count)
{
    // Example: (false, 1) gives "Redacted 1 sensitive text area."; (true, 3) gives "Auto-pixelated
    // 3 sensitive text areas.". Every count other than 1 takes the plural.
    return (automatic ? QStringLiteral("Auto-pixelated ") : QStringLiteral("Redacted ")) + QString::number(count)
        + QStringLiteral(" sensitive text area") + (count == 1 ? QString() : QStringLiteral("s"))
        + QLatin1Char('.');
}

QRectF SmartRedactor::redactionRect(const QRectF &lineRect)
{
    // Example: a line at x 0.1 and width 0.2 becomes x 0.092 and width 0.216, before
    // normalizedUnitRect applies the 0.03 × 0.022 minimum.
    const QRectF grown = UnitGeometry::standardized(lineRect).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    return UnitGeometry::normalizedUnitRect(grown, QSizeF(kMinimumWidth, kMinimumHeight));
}

bool SmartRedactor::hasMatchingRedaction(const QRectF &rect, const QList<AnnotationElement> &annotations)
{
    return std::any_of(annotations.begin(), annotations.end(), [&rect](const AnnotationElement &element) {
        // Only redaction-type tools count, so another kind of annotation drawn over the text does
        // not stop a new redaction.
        if (element.tool != AnnotationTool::smartRedact && element.tool != AnnotationTool::pixelate)
            return false;
        const QRectF common = SensitiveTextDetector::intersection(rect, UnitGeometry::standardized(element.rect));
        // The comparison is strict: an overlap of exactly 72% still yields a new redaction.
        return SensitiveTextDetector::areaRatio(common, rect) > kCoverage;
    });
}

void SmartRedactor::apply(EditorState *editorState, bool automatic, const QImage &image, StillCurrent stillCurrent,
                          Done done)
{
    // An empty UnderPointer means the text is read from the image exactly as given.
    apply(editorState, automatic, image, UnderPointer(), std::move(stillCurrent), std::move(done));
}

void SmartRedactor::apply(EditorState *editorState, bool automatic, const QImage &image,
                          const UnderPointer &underPointer, StillCurrent stillCurrent, Done done)
{
    // The QPointer lets the callback detect an editor state deleted while recognition was running.
    QPointer<EditorState> editor(editorState);
    // A line that reads almost as a card number or an e-mail address is read
    // once more before it is given up.
    m_recognizer.recognize(image, underPointer, SensitiveTextDetector::deservesSecondLook, this,
                           [this, editor, automatic, stillCurrent = std::move(stillCurrent),
                            done = std::move(done)](const TextRecognition &recognition) {
                               // With the editor gone, neither finish nor done runs.
                               if (!editor)
                                   return;
                               // A run given no stillCurrent callable counts as current.
                               const bool current = !stillCurrent || stillCurrent();
                               const SmartRedactionResult result = finish(editor, automatic, recognition, current);
                               if (done)
                                   done(result);
                           });
}

SmartRedactionResult SmartRedactor::finish(EditorState *editorState, bool automatic,
                                           const TextRecognition &recognition, bool stillCurrent) const
{
    SmartRedactionResult result;
    result.stale = !stillCurrent;
    // Returns before any selection: nothing is added, the tool is left alone, and stale is still
    // recorded.
    if (recognition.error) {
        result.outcome = SmartRedactionOutcome::Kind::failed;
        result.status = failureStatus(automatic, *recognition.error);
        result.failure = ReadingFailure::of(recognition);
        return result;
    }
    const QList<RecognizedTextRegion> selected = SensitiveTextDetector::sensitiveTextRegions(recognition.regions);
    if (selected.isEmpty()) {
        result.outcome = SmartRedactionOutcome::Kind::noneFound;
        result.status = noneFoundStatus(automatic);
        return result;
    }
    // Example: a pixelation scale of 10 gives strength 22; a scale of 30 stays 30.
    const double strength = std::max(editorState->pixelationScale(), minimumStrength);
    for (const RecognizedTextRegion &line : selected) {
        const QRectF rect = redactionRect(line.rect);
        // A stale run covers only its own capture: it matches against what it
        // made itself, never against the annotations of the capture shown now.
        const QList<AnnotationElement> &existing = stillCurrent ? editorState->annotations() : result.redactions;
        // For a stale run the list grows as the loop goes, so a later line mostly inside an
        // earlier line's redaction is skipped.
        if (hasMatchingRedaction(rect, existing))
            continue;
        AnnotationElement element(AnnotationTool::smartRedact, rect, std::nullopt, strength, line.text, 1);
        result.redactions.append(element);
        if (stillCurrent)
            editorState->appendAnnotation(element);
    }
    // A current run switches to the cursor tool even when every line was already covered.
    if (stillCurrent)
        editorState->setSelectedTool(AnnotationTool::cursor);
    // Reaching here with no redactions means every selected line matched an existing one.
    if (result.redactions.isEmpty()) {
        result.outcome = SmartRedactionOutcome::Kind::allCovered;
        result.status = allCoveredStatus(automatic);
    } else {
        result.outcome = SmartRedactionOutcome::Kind::added;
        result.status = addedStatus(automatic, result.count());
    }
    return result;
}
