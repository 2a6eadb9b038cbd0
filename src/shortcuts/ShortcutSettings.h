#pragma once

#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/HotKeyRegistrationResult.h"
#include "shortcuts/ScreenshotShortcutTarget.h"
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QSettings;

// The user's seven keyboard shortcuts and the one-line notice the shortcuts
// pane shows. Loads (and migrates older stored layouts) at construction and
// saves the whole set after every assignment. Main thread only.
//
// Signals: every assignment of a shortcut emits shortcutChanged(target) after
// the new value is in place, even when it equals the old one (subscribers
// such as the hot-key re-registration rely on that), then the set is saved.
// Every write of the notice emits noticeChanged. changed() follows every
// assignment of either. Loading emits nothing.
class ShortcutSettings : public QObject
{
    Q_OBJECT

public:
    // settings is not owned and must outlive the store.
    explicit ShortcutSettings(QSettings *settings, QObject *parent = nullptr);

    CaptureShortcut shortcut(ScreenshotShortcutTarget target) const;
    CaptureShortcut areaShortcut() const { return m_shortcuts.area; }
    CaptureShortcut appShortcut() const { return m_shortcuts.app; }
    CaptureShortcut windowShortcut() const { return m_shortcuts.window; }
    CaptureShortcut fullscreenShortcut() const { return m_shortcuts.fullscreen; }
    CaptureShortcut timerShortcut() const { return m_shortcuts.timer; }
    CaptureShortcut launcherShortcut() const { return m_shortcuts.launcher; }
    CaptureShortcut captureHistoryShortcut() const { return m_shortcuts.captureHistory; }

    QString notice() const { return m_notice; }
    void setNotice(const QString &notice);

    // Assigns the shortcut to the target unless another target already uses
    // the same key combination; sets the notice either way.
    void setShortcut(const CaptureShortcut &shortcut, ScreenshotShortcutTarget target);
    // The seven factory defaults, then "Shortcuts reset.".
    void resetDefaults();

    // The seven current shortcuts as the account stores them.
    VelmoraxShortcutSnapshot snapshot() const;
    // Takes over the account's seven shortcuts (normalized, no conflict
    // check), then "Synced shortcuts from your account.".
    void applySnapshot(const VelmoraxShortcutSnapshot &snapshot);

    // Turns one registration round into the notice; returns the text for the
    // status line, or none.
    std::optional<QString> applyRegistrationResults(const QList<HotKeyRegistrationResult> &results);

signals:
    void shortcutChanged(ScreenshotShortcutTarget target);
    void noticeChanged(const QString &notice);
    void changed();

private:
    void assign(ScreenshotShortcutTarget target, const CaptureShortcut &shortcut);
    void load();
    void save();
    // Begins an operation that assigns shortcuts and ends with its own notice.
    void beginAssigning();
    // Sets the operation's notice, unless a hot-key registration that ran
    // while it assigned failed: that failure stays the notice.
    void finishAssigning(const QString &notice);

    QSettings *m_settings;
    VelmoraxShortcutSnapshot m_shortcuts;
    QString m_notice;
    bool m_assigning = false;
    bool m_registrationFailedWhileAssigning = false;
};
