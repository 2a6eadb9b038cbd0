// CaptureStore: hand-outs of a capture whose automatic reading for
// sensitive text is under way or has failed. Until the reading has ended
// nobody knows what must be covered, so nothing hands the capture out: a
// copy, pin or save waits and then hands out what the reading left (the
// redacted picture when it found something), a drag is refused until then,
// and the history and the editor show a placeholder in its place. A reading
// that fails, or does not end within its bound, leaves the capture
// unchecked: redaction fails closed, so every hand-out of it is refused and
// its pictures stay placeholders until a later reading (Redact) checks it,
// or until automatic redaction is switched off (the user's consent to hand
// out captures nobody checked).
#include "capture/CaptureStore.h"

#include "capture/CaptureScaling.h"
#include "model/EditorState.h"

namespace {

// How long a hand-out waits before the status says so.
constexpr int noticeableWaitMs = 300;

QString waitText(const QString &action)
{
    return action + QStringLiteral(" waits until the screenshot is checked for sensitive text...");
}

} // namespace

QString CaptureStore::notCheckedText()
{
    return ReadingFailure::notCheckedText();
}

QString CaptureStore::tookTooLongText()
{
    return ReadingFailure::tookTooLongText();
}

QString CaptureStore::checkAgainText()
{
    return ReadingFailure::checkAgainText();
}

QString CaptureStore::checkingText()
{
    return ReadingFailure::checkingText();
}

bool CaptureStore::isBeingRead(const QUrl &captureFile) const
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(captureFile);
    return reference && reference->isBeingRead();
}

bool CaptureStore::autoRedactionIsOn() const
{
    return shouldAutoRedactCapturedImage && shouldAutoRedactCapturedImage();
}

bool CaptureStore::isUnchecked(const QuickActionImageReferencePtr &reference) const
{
    return reference && reference->isUnchecked() && autoRedactionIsOn();
}

bool CaptureStore::isUnchecked(const QUrl &captureFile) const
{
    return isUnchecked(m_redactedHandOuts.value(captureFile));
}

QString CaptureStore::uncheckedRefusal(const QuickActionImageReferencePtr &reference, const QString &action) const
{
    const ReadingFailure failure = reference ? reference->readingFailure() : ReadingFailure();
    return action + QStringLiteral(" failed: ") + failure.placeholder();
}

QString CaptureStore::dragWhileReadingText()
{
    return QStringLiteral("Drag failed: The screenshot is still being checked for sensitive text. "
                          "Try again in a moment.");
}

QString CaptureStore::placeholderText(const QUrl &captureFile) const
{
    return placeholderWords(captureFile, &ReadingFailure::placeholder);
}

QString CaptureStore::placeholderCaption(const QUrl &captureFile) const
{
    return placeholderWords(captureFile, &ReadingFailure::caption);
}

QString CaptureStore::placeholderWords(const QUrl &captureFile, QString (ReadingFailure::*failureWords)() const) const
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(listedCaptureURL(captureFile));
    if (!reference || reference->isRedacted())
        return QString();
    if (reference->isBeingRead())
        return checkingText();
    if (isUnchecked(reference))
        return (reference->readingFailure().*failureWords)();
    return QString();
}

QString CaptureStore::withheldText() const
{
    if (m_currentURL.isEmpty() || m_currentImage.isNull())
        return QString();
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(m_currentURL);
    if (!reference)
        return QString();
    if (reference->isBeingRead())
        return checkingText();
    // A picture checked by a reading of its own (a crop Redact read) is shown.
    if (isUnchecked(reference) && !m_checkedPicture.isSameObject(m_currentImage))
        return reference->readingFailure().placeholder();
    return QString();
}

bool CaptureStore::waitForReading(const QUrl &captureFile, const QString &action, std::function<void()> handOut)
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(captureFile);
    if (isUnchecked(reference)) {
        setStatus(uncheckedRefusal(reference, action));
        emit handOutHeld(m_status);
        return true;
    }
    if (!reference || !reference->isBeingRead())
        return false;
    const quint64 ticket = ++m_waitingTickets;
    m_waitingHandOuts.append(WaitingHandOut{ticket, reference, action, std::move(handOut)});
    emit handOutHeld(waitText(action));
    m_services.scheduler->after(noticeableWaitMs, this, [this, ticket, action] {
        const bool waiting = std::any_of(m_waitingHandOuts.cbegin(), m_waitingHandOuts.cend(),
                                         [ticket](const WaitingHandOut &waiter) { return waiter.ticket == ticket; });
        if (waiting)
            setStatus(waitText(action));
    });
    return true;
}

bool CaptureStore::waitForCurrentReading(
    const QString &action, const EditorState *editorState, const QList<AnnotationElement> &annotations,
    std::function<void(const EditorState *, const QList<AnnotationElement> &)> handOut)
{
    const QUrl url = m_currentURL;
    if (url.isEmpty())
        return false;
    // What the editor shows of an unchecked capture (a crop of it too) is
    // refused like the capture, unless a reading of its own checked it.
    if (isUnchecked(url) && !m_checkedPicture.isSameObject(m_currentImage)) {
        setStatus(uncheckedRefusal(m_redactedHandOuts.value(url), action));
        return true;
    }
    if (!isBeingRead(url))
        return false;
    QPointer<EditorState> state(const_cast<EditorState *>(editorState));
    const bool withState = editorState != nullptr;
    return waitForReading(url, action, [this, url, action, state, withState, annotations, handOut] {
        if (withState && !state)
            return;
        // The picture the hand-out was made of is no longer the editor's
        // (another capture, a crop): what the editor shows now was not asked for.
        if (m_currentURL != url || !m_currentIsFilePicture) {
            setStatus(action + QStringLiteral(" failed: The screenshot changed while it was checked for sensitive text."));
            return;
        }
        if (withState) {
            handOut(state.data(), annotations);
            return;
        }
        QList<AnnotationElement> covered = annotations;
        for (const AnnotationElement &redaction : m_captureRedactions.value(url)) {
            const bool held = std::any_of(covered.cbegin(), covered.cend(), [&redaction](const AnnotationElement &element) {
                return element.id == redaction.id;
            });
            if (!held)
                covered.append(redaction);
        }
        handOut(nullptr, covered);
    });
}

void CaptureStore::beginReading(const QuickActionImageReferencePtr &reference)
{
    const int reading = reference->beginReading();
    // A reading that has not ended by then counts as failed: nothing waits
    // for a recogniser that hangs (its data on a stalled mount, say).
    m_services.scheduler->after(readingBoundMs, this, [this, reference, reading] {
        if (!reference->isBeingRead() || reference->readingNumber() != reading)
            return;
        setStatus(QStringLiteral("Auto pixelate failed: ") + tookTooLongText());
        emit captureFailureNeedsAttention(m_status);
        endReading(reference, ReadingFailure::tookTooLong(), QImage());
    });
    if (reference->captureFile() == m_currentURL)
        emit currentImageWithheldChanged();
    emit placeholdersChanged();
}

void CaptureStore::endReading(const QuickActionImageReferencePtr &reference, const std::optional<ReadingFailure> &failure,
                              const QImage &preview)
{
    if (!reference)
        return;
    // An answer that comes after the reading's bound: a success checks the
    // capture after all; a failure changes nothing.
    const bool late = !reference->isBeingRead();
    if (late && (failure || !reference->isUnchecked()))
        return;
    if (failure)
        reference->failReading(*failure);
    else
        reference->endReading();
    // Without automatic redaction the user has agreed to hand out what
    // nobody checked.
    const bool withheld = failure && autoRedactionIsOn();
    // A sealed capture's entries show its redacted picture already; one that
    // could not be drawn keeps its placeholder, as it hands out nothing, and
    // so does one that could not be checked.
    if (!reference->isRedacted() && !withheld) {
        const QImage shown = preview.isNull() ? loadImage(reference->captureFile()) : preview;
        QList<CaptureItem> history = m_history;
        bool changed = false;
        for (CaptureItem &item : history) {
            if (item.url != reference->captureFile() || !item.thumbnail.isNull())
                continue;
            item.thumbnail = CaptureScaling::previewImage(shown, 320);
            changed = true;
        }
        if (changed)
            setHistory(history);
    }
    refreshShownClipboardHistory();
    if (reference->captureFile() == m_currentURL)
        emit currentImageWithheldChanged();
    emit placeholdersChanged();
    QList<WaitingHandOut> waited;
    m_waitingHandOuts.removeIf([&reference, &waited](const WaitingHandOut &waiter) {
        if (waiter.reference != reference)
            return false;
        waited.append(waiter);
        return true;
    });
    for (const WaitingHandOut &waiter : std::as_const(waited)) {
        // The wait is over: the status no longer speaks of it (a save's
        // dialog opens now).
        if (m_status == waitText(waiter.action))
            setStatus(QString());
        if (withheld)
            setStatus(uncheckedRefusal(reference, waiter.action));
        else
            waiter.handOut();
        emit handOutHeld(m_status);
    }
}

void CaptureStore::autoRedactionSwitched()
{
    // Unchecked captures are shown (and handed out) exactly while automatic
    // redaction is off.
    const bool on = autoRedactionIsOn();
    QList<CaptureItem> history = m_history;
    bool changed = false;
    for (CaptureItem &item : history) {
        const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(item.url);
        if (!reference || !reference->isUnchecked() || reference->isRedacted())
            continue;
        item.thumbnail = on ? QImage() : CaptureScaling::previewImage(loadImage(item.url), 320);
        changed = true;
    }
    if (changed)
        setHistory(history);
    refreshShownClipboardHistory();
    emit currentImageWithheldChanged();
    emit placeholdersChanged();
}
