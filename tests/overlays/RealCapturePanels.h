#pragma once

// The real quick-preview panels and shelf for a capture store on fakes, with
// a drag starter that only records, and a way to play their animations out.
#include "canvas/LevelRegistry.h"
#include "capture/CapturePanelFactory.h"
#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "preview/DragStarter.h"

#include <QAbstractAnimation>
#include <QList>
#include <QPointer>
#include <QUrl>

// Records the drags it is asked for and answers with `accept`.
struct ScriptedDragStarter : DragStarter
{
    bool dragFile(QWidget *, const QUrl &fileURL, const QImage &) override
    {
        dragged.append(fileURL);
        return accept;
    }
    bool accept = true;
    QList<QUrl> dragged;
};

// Real shelf panels for a store on fakes.
struct RealPanels : CapturePanelFactory
{
    RealPanels(const ScreenInfo &screens, Scheduler &scheduler) : screens(screens), scheduler(scheduler) {}
    TimerCountdownOverlay *createTimerCountdownOverlay(int) override { return nullptr; }
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                   QuickCaptureOverlay::Callbacks callbacks) override
    {
        auto *preview = new QuickCaptureOverlayController(image, fileURL, std::move(callbacks), screens, scheduler,
                                                          &levels, &drags);
        previews.append(preview);
        return preview;
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override
    {
        shelf = new DynamicQuickCaptureShelfController(store, std::move(callbacks), screens, scheduler, &levels,
                                                       &drags);
        return shelf;
    }
    const ScreenInfo &screens;
    Scheduler &scheduler;
    LevelRegistry levels;
    ScriptedDragStarter drags;
    QPointer<DynamicQuickCaptureShelfController> shelf;
    QList<QPointer<QuickCaptureOverlayController>> previews;
};

// Runs every running animation under root to its end, as if its time had
// passed (animations finishing may start others: a few rounds).
inline void settle(QObject *root)
{
    for (int round = 0; round < 3; ++round) {
        for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
    }
}
