#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class ScreenRecordingPermissionStore;
class SmallProgressIndicator;

// Shows where the screen-recording access stands and offers the next step.
// It keeps no state of its own: everything shown comes from the store, and
// is brought up to date on every change the store announces; every button
// calls one store operation. From top to bottom: the status header (symbol,
// title, sentence), the action items, and a checking row while a probe runs.
class ScreenRecordingPermissionPanel : public QWidget
{
    Q_OBJECT

public:
    // Where the panel is shown. The program shows it only in the settings
    // window; the onboarding context shows the fixed title "Screen Recording"
    // and, for a local build, which copy of the program to enable.
    enum class Context { onboarding, settings };

    ScreenRecordingPermissionPanel(Context context, ScreenRecordingPermissionStore *store,
                                   QWidget *parent = nullptr);

    Context context() const { return m_context; }

    // The parts, for the window that hosts the panel and for tests.
    QLabel *symbolLabel() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *readyLabel() const { return m_ready; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *linkButton() const { return m_link; }
    QWidget *checkingRow() const { return m_checking; }

private:
    void sync();

    Context m_context;
    ScreenRecordingPermissionStore *m_store;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_ready = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_link = nullptr;
    QWidget *m_checking = nullptr;
    SmallProgressIndicator *m_spinner = nullptr;
    bool m_primaryRelaunches = false;
};
