#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The file dialogs of saving: where a save goes, and the one-time choice of
// the folder quick saves go to. Both run modally and block until answered.
class SaveDialogs
{
public:
    virtual ~SaveDialogs() = default;

    // What a save dialog shows: its title, the folder it opens in, the name
    // it proposes there, the name filters in order ("PNG image (*.png)", ...)
    // and the one of them that is chosen when it opens.
    struct SaveRequest
    {
        QString title;
        QString startFolder;
        QString proposedName;
        QStringList nameFilters;
        QString selectedFilter;
    };

    // Runs the save dialog. The chosen absolute path, or nothing when
    // cancelled.
    virtual std::optional<QString> savePath(const SaveRequest &request) = 0;

    // A folder chooser titled `title`, showing `message`, its accept button
    // reading `acceptLabel`, opened in `startFolder` (empty: the dialog's
    // default). A start folder that does not exist yet is proposed all the
    // same: the dialog says so and accepts it, and the caller makes it. The
    // chosen folder's absolute path, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const QString &title, const QString &message,
                                                const QString &acceptLabel, const QString &startFolder)
        = 0;

    // Shows the busy pointer while a long write after a dialog runs.
    virtual void setBusy(bool busy) = 0;
};
