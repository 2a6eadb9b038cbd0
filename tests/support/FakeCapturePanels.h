#pragma once

#include "capture/CapturePanelFactory.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// Panels that only record what the store asks of them. The shelf's dismiss
// closes at once, or waits for finishDismiss() when `holdDismiss` is set.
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
    void hideForCapture() override
    {
        visible = false;
        ++hiddenForCapture;
    }
    void close() override { visible = false; }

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
    void dismiss(bool, std::function<void()> completion) override
    {
        ++dismissals;
        pending = std::move(completion);
        if (!holdDismiss)
            finishDismiss();
    }
    // Closes as the real shelf does: its close report first, then the completion.
    void finishDismiss()
    {
        auto completion = std::move(pending);
        pending = nullptr;
        if (callbacks.onClose)
            callbacks.onClose();
        if (completion)
            completion();
    }

    Callbacks callbacks;
    bool holdDismiss = false;
    int shows = 0;
    int dismissals = 0;
    std::function<void()> pending;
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
        overlays.append(overlay);
        return overlay;
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *, QuickCaptureShelf::Callbacks callbacks) override
    {
        auto *shelf = new FakeQuickShelf(std::move(callbacks));
        shelves.append(shelf);
        return shelf;
    }

    QStringList log;
    QList<QPointer<FakeCountdownBadge>> badges;
    QList<QPointer<FakeQuickOverlay>> overlays;
    QList<QPointer<FakeQuickShelf>> shelves;
};
