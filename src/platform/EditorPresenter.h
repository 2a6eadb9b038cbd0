#pragma once

// Brings the editor window to the front (the application shell implements it).
class EditorPresenter
{
public:
    virtual ~EditorPresenter() = default;
    virtual void showEditor() = 0;
};
