#pragma once

#include "capture/CapturePanelFactory.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

// Panels that only record what the store asks of them. A quick overlay closes
// at once (a classic card) or, with `closeDelayMs` and a scheduler, that much
// later (a notch-style one), reporting onClose once. The shelf's dismiss
// closes at once, or waits for finishDismiss() when `holdDismiss` is set;
// like the real shelf it runs every completion it was given, in order.
class FakeCountdownBadge : public TimerCountdownOverlay
{
public:
    explicit FakeCountdownBadge(int initialCount, QStringList *log) : initialCount(initialCount), log(log) {}

    void show() override
    {
        shown = true;
        log->append(QStringLiteral("show %1").arg(initialCount));
    }
    void update(int count) override
    {
        counts.append(count);
        log->append(QStringLiteral("update %1").arg(count));
    }
    void close() override
    {
        closed = true;
        log->append(QStringLiteral("close %1").arg(initialCount));
    }

    int initialCount;
    QStringList *log;
    bool shown = false;
    bool closed = false;
    QList<int> counts;
};

class FakeQuickOverlay : public QuickCaptureOverlay
{
public:
    FakeQuickOverlay(const QImage &image, const QUrl &fileURL, Callbacks callbacks)
        : image(image), fileURL(fileURL), callbacks(std::move(callbacks))
    {
    }
    void show(int index) override
    {
        visible = true;
        shownAt.append(index);
    }
    void moveToStackPosition(int index, bool) override { shownAt.append(index); }
    int stackScreen() const override { return screen; }
    void hideForCapture() override
    {
        visible = false;
        ++hiddenForCapture;
    }
    void setImage(const QImage &shown) override { image = shown; }
    void close() override
    {
        ++closeCalls;
        if (closing)
            return;
        closing = true;
        if (closeDelayMs > 0 && scheduler) {
            scheduler->after(closeDelayMs, this, [this] { finishClose(); });
            return;
        }
        finishClose();
    }
    void finishClose()
    {
        visible = false;
        closed = true;
        if (callbacks.onClose)
            callbacks.onClose();
    }

    int closeDelayMs = 0;
    Scheduler *scheduler = nullptr;
    // The screen whose stack it is in.
    int screen = 0;
    int closeCalls = 0;
    bool closing = false;
    bool closed = false;
    QImage image;
    QUrl fileURL;
    Callbacks callbacks;
    bool visible = false;
    int hiddenForCapture = 0;
    QList<int> shownAt;
};

class FakeQuickShelf : public QuickCaptureShelf
{
public:
    explicit FakeQuickShelf(Callbacks callbacks) : callbacks(std::move(callbacks)) {}
    void show() override { ++shows; }
    QRectF frame() const override { return closing ? QRectF() : shownFrame; }
    void dismiss(bool, std::function<void()> completion) override
    {
        ++dismissals;
        if (completion)
            pending.push_back(std::move(completion));
        if (closing)
            return;
        closing = true;
        if (!holdDismiss)
            finishDismiss();
    }
    // Closes as the real shelf does: its close report first, then the completions.
    void finishDismiss()
    {
        auto completions = std::move(pending);
        pending.clear();
        if (!reported) {
            reported = true;
            if (callbacks.onClose)
                callbacks.onClose();
        }
        for (auto &completion : completions)
            completion();
    }

    Callbacks callbacks;
    // Where the shelf says it is while open.
    QRectF shownFrame{433, 0, 500, 212};
    bool holdDismiss = false;
    int shows = 0;
    int dismissals = 0;
    bool closing = false;
    bool reported = false;
    std::vector<std::function<void()>> pending;
};

class FakeCapturePanels : public CapturePanelFactory
{
public:
    TimerCountdownOverlay *createTimerCountdownOverlay(int initialCount) override
    {
        auto *badge = new FakeCountdownBadge(initialCount, &log);
        badges.append(badge);
        return badge;
    }
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                   QuickCaptureOverlay::Callbacks callbacks) override
    {
        auto *overlay = new FakeQuickOverlay(image, fileURL, std::move(callbacks));
        overlay->closeDelayMs = overlayCloseDelayMs;
        overlay->scheduler = scheduler;
        overlays.append(overlay);
        return overlay;
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *, QuickCaptureShelf::Callbacks callbacks) override
    {
        auto *shelf = new FakeQuickShelf(std::move(callbacks));
        shelves.append(shelf);
        return shelf;
    }

    // What new quick overlays take: their close delay and the scheduler for it.
    int overlayCloseDelayMs = 0;
    Scheduler *scheduler = nullptr;
    QStringList log;
    QList<QPointer<FakeCountdownBadge>> badges;
    QList<QPointer<FakeQuickOverlay>> overlays;
    QList<QPointer<FakeQuickShelf>> shelves;
};
