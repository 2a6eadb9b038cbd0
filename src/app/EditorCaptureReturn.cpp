#include "app/EditorCaptureReturn.h"

#include "capture/CaptureStore.h"

#include <QTimer>
#include <QWindow>

namespace {

const char showWithoutActivating[] = "_q_showWithoutActivating";

} // namespace

EditorCaptureReturn::EditorCaptureReturn(CaptureStore *store, std::function<bool()> hasTray, QObject *parent)
    : QObject(parent), m_store(store), m_hasTray(std::move(hasTray))
{
    connect(m_store, &CaptureStore::isCapturingChanged, this, &EditorCaptureReturn::captureStateChanged);
}

void EditorCaptureReturn::setEditor(QWidget *editor)
{
    m_editor = editor;
}

void EditorCaptureReturn::hideForCapture()
{
    const bool shown = m_editor && m_editor->isVisible();
    const bool minimized = shown && m_editor->isMinimized();
    CaptureStore::hideOwnWindows(&m_covers);
    if (shown && !m_editor->isVisible() && !(m_hasTray && m_hasTray())) {
        m_hidden = true;
        m_wasMinimized = minimized;
    }
    // A capture that ended while the windows were being hidden (it cannot
    // start without this step, but may fail right after it) is over already.
    if (!m_store->isCapturing())
        captureStateChanged();
}

void EditorCaptureReturn::captureStateChanged()
{
    if (m_store->isCapturing())
        return;
    // The picture is taken (or will not be): the tiled windows show again.
    m_covers.uncover();
    if (!m_hidden)
        return;
    m_hidden = false;
    // After the turn that ends the capture, so the quick preview is up first.
    QTimer::singleShot(0, this, &EditorCaptureReturn::bringBack);
}

void EditorCaptureReturn::bringBack()
{
    if (!m_editor || m_editor->isVisible())
        return;
    // Mapped with a user time of 0: the window manager leaves the focus
    // where it is (on the quick preview, or wherever the user put it). The
    // platform window reads this when it maps; the attribute alone only
    // counts when the platform window is made.
    QWindow *handle = m_editor->windowHandle();
    const QVariant before = handle ? handle->property(showWithoutActivating) : QVariant();
    if (handle)
        handle->setProperty(showWithoutActivating, true);
    if (m_wasMinimized)
        m_editor->showMinimized();
    else
        m_editor->show();
    // Later showings (showEditor()) take the focus as usual.
    if (handle)
        handle->setProperty(showWithoutActivating, before);
}
