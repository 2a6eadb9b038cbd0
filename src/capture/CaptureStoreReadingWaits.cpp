// CaptureStore: hand-outs of a capture whose automatic reading for
// sensitive text is under way. Until the reading has ended nobody knows what
// must be covered, so nothing hands the capture out: a copy, pin or save
// waits and then hands out what the reading left (the redacted picture when
// it found something), a drag is refused until then, and the history shows
// a placeholder in its place. A reading that fails refuses what waited.
#include "capture/CaptureStore.h"

#include "capture/CaptureScaling.h"
#include "model/EditorState.h"

namespace {

// How long a hand-out waits before the status says so.
constexpr int noticeableWaitMs = 300;

} // namespace

bool CaptureStore::isBeingRead(const QUrl &captureFile) const
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(captureFile);
    return reference && reference->isBeingRead();
}

QString CaptureStore::dragWhileReadingText()
{
    return QStringLiteral("Drag failed: The screenshot is still being checked for sensitive text. "
                          "Try again in a moment.");
}

bool CaptureStore::waitForReading(const QUrl &captureFile, const QString &action, std::function<void()> handOut)
{
    const QuickActionImageReferencePtr reference = m_redactedHandOuts.value(captureFile);
    if (!reference || !reference->isBeingRead())
        return false;
    const quint64 ticket = ++m_waitingTickets;
    m_waitingHandOuts.append(WaitingHandOut{ticket, reference, action, std::move(handOut)});
    m_services.scheduler->after(noticeableWaitMs, this, [this, ticket, action] {
        const bool waiting = std::any_of(m_waitingHandOuts.cbegin(), m_waitingHandOuts.cend(),
                                         [ticket](const WaitingHandOut &waiter) { return waiter.ticket == ticket; });
        if (waiting)
            setStatus(action + QStringLiteral(" waits until the screenshot is checked for sensitive text..."));
    });
    return true;
}

bool CaptureStore::waitForCurrentReading(
    const QString &action, const EditorState *editorState, const QList<AnnotationElement> &annotations,
    std::function<void(const EditorState *, const QList<AnnotationElement> &)> handOut)
{
    const QUrl url = m_currentURL;
    if (url.isEmpty() || !isBeingRead(url))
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

void CaptureStore::endReading(const QuickActionImageReferencePtr &reference, bool failed, const QImage &preview)
{
    if (!reference || !reference->isBeingRead())
        return;
    reference->endReading();
    // A sealed capture's entries show its redacted picture already; one that
    // could not be drawn keeps its placeholder, as it hands out nothing.
    if (!reference->isRedacted()) {
        QList<CaptureItem> history = m_history;
        bool changed = false;
        for (CaptureItem &item : history) {
            if (item.url != reference->captureFile() || !item.thumbnail.isNull())
                continue;
            item.thumbnail = CaptureScaling::previewImage(preview, 320);
            changed = true;
        }
        if (changed)
            setHistory(history);
    }
    refreshShownClipboardHistory();
    QList<WaitingHandOut> waited;
    m_waitingHandOuts.removeIf([&reference, &waited](const WaitingHandOut &waiter) {
        if (waiter.reference != reference)
            return false;
        waited.append(waiter);
        return true;
    });
    for (const WaitingHandOut &waiter : std::as_const(waited)) {
        if (failed)
            setStatus(waiter.action + QStringLiteral(" failed: The screenshot could not be checked for sensitive text."));
        else
            waiter.handOut();
    }
}
