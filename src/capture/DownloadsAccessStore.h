#pragma once

#include <QString>

#include <functional>
#include <optional>

class SaveDialogs;
class SettingsStore;

// The folder quick saves go to. The first time one is needed the user is
// asked once, in a folder dialog opened in the Downloads folder, and the
// folder chosen (any folder, not only Downloads) is kept in the settings as
// its absolute path; every later save uses it without asking. One instance
// per run, created by the composition root. Main thread only: the dialog is
// modal.
class DownloadsAccessStore
{
public:
    // downloadsFolder: where the dialog opens (the user's Downloads folder).
    DownloadsAccessStore(SettingsStore *settings, SaveDialogs &dialogs, QString downloadsFolder);

    // The settings key of the granted folder.
    static QString bookmarkKey();
    // The error of a refused or cancelled dialog.
    static QString notGrantedText();
    // What the dialog tells the user.
    static QString requestMessage();

    // Runs body with the granted folder (asking for one first when none is
    // kept, creating it again when it was deleted) and returns the body's
    // error; an empty string means success. Access that cannot be had
    // returns its reason and does not run the body.
    QString withAuthorizedDownloadsDirectory(const std::function<QString(const QString &folder)> &body);

private:
    // The kept folder, or a newly granted one (kept before it is used).
    std::optional<QString> authorizedDownloadsDirectory(QString *error);
    // The kept folder. A value that is not a non-empty absolute path is
    // removed and counts as none.
    std::optional<QString> storedDownloadsDirectory();
    std::optional<QString> requestDownloadsDirectory();
    void storeBookmark(const QString &folder);

    SettingsStore *m_settings;
    SaveDialogs &m_dialogs;
    QString m_downloadsFolder;
};
