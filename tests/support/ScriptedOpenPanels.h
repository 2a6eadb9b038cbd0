#pragma once

#include "platform/OpenPanels.h"

#include <QList>

#include <functional>

// Answers the open panels from a queue the test fills and records what was
// asked. An empty queue answers "cancelled". `whileOpen`, when set, runs
// while the panel is open (a test's own window standing in for it).
class ScriptedOpenPanels : public OpenPanels
{
public:
    QList<std::optional<QString>> answers;
    QList<Request> requests;
    std::function<void()> whileOpen;

    std::optional<QString> chooseFile(const Request &request) override
    {
        requests.append(request);
        if (whileOpen)
            whileOpen();
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
