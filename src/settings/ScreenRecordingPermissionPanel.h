#pragma once

#include <QWidget>

class ScreenRecordingPermissionStore;

// Shows where the screen-recording access stands and offers the next step.
class ScreenRecordingPermissionPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Context { onboarding, settings };

    ScreenRecordingPermissionPanel(Context context, ScreenRecordingPermissionStore *store,
                                   QWidget *parent = nullptr)
        : QWidget(parent), m_context(context), m_store(store)
    {
    }

private:
    Context m_context;
    ScreenRecordingPermissionStore *m_store;
};
