/*
 * Fake overlay factory that keeps each launcher and history overlay it creates in a guarded list.
 * A test can reach an overlay while it lives and see its entry turn null after it deletes itself.
 * Closing runs onClose before deleteLater, so the entry is still valid inside that callback.
 */
#pragma once

#include "capture/CaptureOverlayFactory.h"

#include <QList>
#include <QPointer>

// Launcher and history overlays that record what the coordinator asks of
// them. The history closes at once, or after finishClose() when
// `holdClose` is set (the top-centre form's animation). Both delete
// themselves once closed, as the real ones do.
class FakeLauncherOverlay : public CaptureLauncherOverlay
{
public:
    FakeLauncherOverlay(std::function<void(CaptureMode)> onCapture, std::function<void()> onClose)
        : onCapture(std::move(onCapture)), onClose(std::move(onClose))
    {
    }
    void show() override { ++shows; }
    void close() override
    {
        ++closes;
        if (onClose)
            onClose();
        deleteLater();
    }
    // The user picks a mode: the launcher closes, then reports it.
    void choose(CaptureMode mode)
    {
        // The copy keeps the callback for the report even if onClose, which runs inside close(),
        // changes or clears the member.
        auto capture = onCapture;
        close();
        if (capture)
            capture(mode);
    }

    std::function<void(CaptureMode)> onCapture;
    std::function<void()> onClose;
    int shows = 0;
    int closes = 0;
};

class FakeHistoryOverlay : public CaptureHistoryOverlay
{
public:
    explicit FakeHistoryOverlay(std::function<void()> onClose, bool holdClose)
        : onClose(std::move(onClose)), holdClose(holdClose)
    {
    }
    void show() override { ++shows; }
    void close() override { dismiss(true, {}); }
    // The animated flag is ignored, and each call replaces the stored completion, so a second
    // dismiss while held keeps only the latest one.
    void dismiss(bool, std::function<void()> done) override
    {
        ++dismissals;
        completion = std::move(done);
        if (!holdClose)
            finishClose();
    }
    void finishClose()
    {
        // Makes onClose, the completion and deleteLater run once, even if a test calls
        // finishClose() after a dismiss that was not held.
        if (finished)
            return;
        finished = true;
        if (onClose)
            onClose();
        if (auto done = std::move(completion))
            done();
        deleteLater();
    }

    std::function<void()> onClose;
    std::function<void()> completion;
    bool holdClose = false;
    bool finished = false;
    int shows = 0;
    int dismissals = 0;
};

class FakeCaptureOverlays : public CaptureOverlayFactory
{
public:
    CaptureLauncherOverlay *createLauncher(std::function<void(CaptureMode)> onCapture,
                                           std::function<void()> onClose) override
    {
        auto *launcher = new FakeLauncherOverlay(std::move(onCapture), std::move(onClose));
        launchers.append(launcher);
        return launcher;
    }
    CaptureHistoryOverlay *createHistory(CaptureStore *, std::function<void()> onClose) override
    {
        // Each history takes holdHistoryClose as it is at creation, so changing the flag later
        // leaves existing overlays alone.
        auto *history = new FakeHistoryOverlay(std::move(onClose), holdHistoryClose);
        histories.append(history);
        return history;
    }

    bool holdHistoryClose = false;
    // An entry becomes null once its overlay is deleted after deleteLater, which lets tests check
    // the deletion.
    QList<QPointer<FakeLauncherOverlay>> launchers;
    QList<QPointer<FakeHistoryOverlay>> histories;
};
