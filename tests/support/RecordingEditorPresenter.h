#pragma once

#include "platform/EditorPresenter.h"

#include <functional>

// Counts showEditor() calls; onShow runs with each (to log the order).
class RecordingEditorPresenter : public EditorPresenter
{
public:
    int shown = 0;
    std::function<void()> onShow;
    void showEditor() override
    {
        ++shown;
        if (onShow)
            onShow();
    }
};
