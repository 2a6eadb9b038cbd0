#pragma once

#include "settings/SettingsPane.h"

class AppUpdateChecker;
class QLabel;
class SettingsButton;

// The Updates tab: whether a newer release is available (or, when the last
// check failed and none is known, that the check failed), the installed and
// the latest version, the checker's status line, "Check again", while an
// update is available "Update now", and while its package downloads
// "Cancel", which stops the download. Everything shown is read from the
// update checker and follows its every change. "Latest" names a version only
// once a release manifest has been read; until then it says no release is
// known yet. Each time the pane appears it asks the checker for a fresh
// check (joining one already in flight).
//
// Leaving the pane does not cancel its check: a cancelled request would be
// reported as "Could not check for updates right now." for a check that did
// not fail; the check simply runs to its end.
class UpdateSettingsPane : public SettingsPane
{
    Q_OBJECT

public:
    explicit UpdateSettingsPane(AppUpdateChecker *checker, QWidget *parent = nullptr);

    // The "Latest" row before any manifest was read.
    static QString noReleaseKnownText();

    QString title() const;
    QString iconSymbol() const;
    QString statusLine() const;
    QString installedLabel() const;
    QString latestLabel() const;
    SettingsButton *checkButton() const { return m_checkButton; }
    SettingsButton *updateButton() const { return m_updateButton; }
    SettingsButton *cancelButton() const { return m_cancelButton; }

protected:
    void appeared() override;

private:
    void showChecker();

    AppUpdateChecker *m_checker;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_status;
    QLabel *m_installed;
    QLabel *m_latest;
    SettingsButton *m_checkButton;
    SettingsButton *m_updateButton;
    SettingsButton *m_cancelButton;
};
