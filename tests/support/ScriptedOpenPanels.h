#pragma once

#include "platform/OpenPanels.h"

#include <QList>

// Answers the open panels from a queue the test fills and records what was
// asked. An empty queue answers "cancelled".
class ScriptedOpenPanels : public OpenPanels
{
public:
    QList<std::optional<QString>> answers;
    QList<Request> requests;

    std::optional<QString> chooseFile(const Request &request) override
    {
        requests.append(request);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
