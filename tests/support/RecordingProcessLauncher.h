#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <QPair>

// Records every start (program and arguments) without starting anything;
// answers false when told to refuse.
class RecordingProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        starts.append({program, arguments});
        return !refuse;
    }

    bool refuse = false;
    QList<QPair<QString, QStringList>> starts;
};
