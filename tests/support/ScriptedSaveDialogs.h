#pragma once

#include "platform/SaveDialogs.h"

#include <QList>

// Answers the dialogs from queues the test fills and records what was asked.
// An empty queue answers "cancelled".
class ScriptedSaveDialogs : public SaveDialogs
{
public:
    struct FolderRequest
    {
        QString title;
        QString message;
        QString acceptLabel;
        QString startFolder;
    };

    QList<std::optional<QString>> saveAnswers;
    QList<std::optional<QString>> folderAnswers;
    QList<SaveRequest> saveRequests;
    QList<FolderRequest> folderRequests;
    // Every change of the busy pointer, in order.
    QList<bool> busyChanges;

    std::optional<QString> savePath(const SaveRequest &request) override
    {
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    std::optional<QString> chooseFolder(const QString &title, const QString &message, const QString &acceptLabel,
                                        const QString &startFolder) override
    {
        folderRequests.append({title, message, acceptLabel, startFolder});
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
    }
    void setBusy(bool busy) override { busyChanges.append(busy); }
};
