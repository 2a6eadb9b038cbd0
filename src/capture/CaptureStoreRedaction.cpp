// CaptureStore: smart redaction on request and after each capture.
#include "capture/CaptureStore.h"

#include "capture/SmartRedactor.h"
#include "render/ImageProcessing.h"

namespace {

// Runs one redaction of `image` into `editorState`. The run's capture is
// still current when the store shows the very same picture at its end;
// otherwise nothing lands on the editor, and the outcome carries the capture
// with this run's own redactions burned in. A failure that Redact alone
// cannot mend (the language data missing, say) says what to do first;
// `offerTurningOff`: automatic redaction is on, so turning it off is the
// other way on.
void runSmartRedaction(CaptureStore *store, SmartRedactor *redactor, EditorState *editorState, bool automatic,
                       bool offerTurningOff, const Picture &image,
                       std::function<void(const SmartRedactionOutcome &)> done)
{
    QPointer<CaptureStore> guard(store);
    auto stillCurrent = [guard, image] { return guard && guard->currentImage().isSameObject(image); };
    // Text is read where the pointer does not cover it; the redactions land
    // on the picture as it is, in the same pixels.
    redactor->apply(editorState, automatic, image.bitmap(), store->underPointer(image), stillCurrent,
                    [guard, image, offerTurningOff, done = std::move(done)](const SmartRedactionResult &result) {
                        if (!guard)
                            return;
                        const bool failed = result.outcome == SmartRedactionOutcome::Kind::failed;
                        // A run for a capture the editor no longer shows keeps its
                        // sentence to itself, unless it failed: a failure is always told.
                        if (!result.stale || failed) {
                            guard->setStatus(failed && result.failure.needsMending()
                                                 ? result.status + QLatin1Char(' ')
                                                     + result.failure.wayOn(offerTurningOff)
                                                 : result.status);
                        }
                        SmartRedactionOutcome outcome;
                        outcome.kind = result.outcome;
                        outcome.added = result.count();
                        outcome.redactions = result.redactions;
                        outcome.stale = result.stale;
                        outcome.failure = result.failure;
                        if (result.stale && result.outcome == SmartRedactionOutcome::Kind::added)
                            outcome.renderedImage = ImageProcessing::render(image, result.redactions);
                        if (done)
                            done(outcome);
                    });
}

} // namespace

void CaptureStore::setTextRecognizer(TextRecognizer *recognizer)
{
    delete m_smartRedactor.data();
    m_smartRedactor = recognizer ? new SmartRedactor(*recognizer, this) : nullptr;
    QPointer<CaptureStore> self(this);
    applySmartRedactions = [self](EditorState *editorState, const Picture &image,
                                  std::function<void(const SmartRedactionOutcome &)> done) {
        if (!self)
            return;
        if (!self->m_smartRedactor) {
            self->setStatus(SmartRedactor::failureStatus(true, QStringLiteral("Text recognition is not available.")));
            if (done)
                done(SmartRedactionOutcome{});
            return;
        }
        runSmartRedaction(self, self->m_smartRedactor, editorState, true, true, image, std::move(done));
    };
}

UnderPointer CaptureStore::underPointer(const Picture &image) const
{
    return m_underPointerOwner.isSameObject(image) ? m_underPointer : UnderPointer();
}

void CaptureStore::smartRedact(EditorState *editorState)
{
    if (m_currentImage.isNull()) {
        setStatus(SmartRedactor::noScreenshotStatus());
        return;
    }
    if (!m_smartRedactor) {
        setStatus(SmartRedactor::failureStatus(false, QStringLiteral("Text recognition is not available.")));
        return;
    }
    // The redactions belong to the capture file when the editor shows its
    // picture as taken; to no file when it shows a crop or a clipboard image.
    const QUrl picture = m_currentIsFilePicture ? m_currentURL : QUrl();
    // A capture whose automatic reading failed is read again: its hand-outs
    // wait for this reading as for the first, within the same bound.
    QuickActionImageReferencePtr rereading;
    if (!picture.isEmpty()) {
        const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(picture);
        if (reference && reference->isUnchecked()) {
            rereading = reference;
            beginReading(reference);
        }
    }
    const Picture image = m_currentImage;
    QPointer<CaptureStore> self(this);
    runSmartRedaction(this, m_smartRedactor, editorState, false, autoRedactionIsOn(), image,
                      [self, picture, rereading, image](const SmartRedactionOutcome &outcome) {
                          if (!self)
                              return;
                          if (rereading) {
                              self->finishRereading(rereading, picture, image, outcome);
                              return;
                          }
                          // Any other picture Redact read to the end is checked now.
                          if (outcome.kind != SmartRedactionOutcome::Kind::failed && !outcome.stale
                              && !self->m_checkedPicture.isSameObject(image)) {
                              self->m_checkedPicture = image;
                              emit self->currentImageWithheldChanged();
                          }
                          // A stale run added nothing to the editor.
                          if (outcome.kind != SmartRedactionOutcome::Kind::added || outcome.stale)
                              return;
                          self->noteFoundRedactions(picture, outcome.redactions);
                          if (!picture.isEmpty())
                              self->resealAfterRedact(picture);
                      });
}

void CaptureStore::finishRereading(const QuickActionImageReferencePtr &reference, const QUrl &url,
                                   const Picture &image, const SmartRedactionOutcome &outcome)
{
    if (outcome.kind == SmartRedactionOutcome::Kind::failed) {
        endReading(reference, outcome.failure, QImage());
        return;
    }
    const bool covered = outcome.kind == SmartRedactionOutcome::Kind::added
        || outcome.kind == SmartRedactionOutcome::Kind::allCovered;
    if (covered) {
        // Everything found was covered already: the editor's redactions cover it.
        const bool current = !outcome.stale && m_currentImage.isSameObject(image);
        const QList<AnnotationElement> redactions =
            current ? redactionsOf(outcome, m_currentCaptureSerial) : outcome.redactions;
        noteFoundRedactions(url, outcome.redactions, outcome.redactions.isEmpty() ? redactions : QList<AnnotationElement>());
        Picture rendered = outcome.renderedImage;
        if (rendered.isNull() && current)
            rendered = renderedQuickCaptureImage ? renderedQuickCaptureImage() : ImageProcessing::render(image, redactions);
        if (rendered.isNull()) {
            // Its hand-outs give nothing rather than the picture without them.
            reference->sealUndrawn(redactions);
            m_redactedHandOuts.insert(url, reference);
            setStatus(SmartRedactor::failureStatus(false, notDrawnText()));
        } else {
            sealRedactedHandOut(url, reference, rendered, redactions);
            persistQuickActionImage(rendered, reference);
        }
    }
    endReading(reference, std::nullopt, image.bitmap());
}
