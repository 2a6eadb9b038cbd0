// CaptureStore: the timed capture, its countdown and its badge.
#include "capture/CaptureStore.h"

#include "capture/CapturePanelFactory.h"
#include "capture/TimerCountdown.h"
#include "capture/TimerCountdownOverlay.h"
#include "platform/SoundPlayer.h"

void CaptureStore::captureWithTimer(std::optional<int> duration)
{
    const int length = duration.value_or(m_timerDuration);
    if (!timerDurations().contains(length)) {
        setStatus(QStringLiteral("Choose a 3, 5, or 10 second timer."));
        return;
    }
    if (m_timerTask)
        m_timerTask->cancel();
    if (m_countdownOverlayController)
        m_countdownOverlayController->close();
    if (applyPresetBeforeCapture)
        applyPresetBeforeCapture(CaptureMode::timer);
    setTimerDuration(length);
    setIsCapturing(true);
    // The countdown gives the sound time to get ready.
    if (m_services.soundPlayer)
        m_services.soundPlayer->preload();
    setStatus(QStringLiteral("Timer capture starts in %1 seconds...").arg(length));

    // The badge of a replaced countdown was closed above; it goes now.
    if (TimerCountdownOverlay *previous = m_countdownOverlayController)
        previous->deleteLater();
    m_countdownOverlayController = nullptr;
    if (m_services.panels) {
        TimerCountdownOverlay *badge = m_services.panels->createTimerCountdownOverlay(length);
        if (badge) {
            badge->setParent(this);
            m_countdownOverlayController = badge;
            // Not into the picture of a capture being taken now.
            if (grabUnderWay())
                m_countdownBadgeWaits = true;
            else
                badge->show();
        }
    }
    auto *countdown = new TimerCountdown(length, this, m_countdownOverlayController, m_services.scheduler);
    m_timerTask = countdown;
    countdown->start();
}

void CaptureStore::showWaitingCountdownBadge()
{
    if (!m_countdownBadgeWaits)
        return;
    m_countdownBadgeWaits = false;
    // A countdown that ended meanwhile closed its badge for good.
    if (m_countdownOverlayController && m_timerTask && m_timerTask->state() == TimerCountdown::State::counting)
        m_countdownOverlayController->show();
}
