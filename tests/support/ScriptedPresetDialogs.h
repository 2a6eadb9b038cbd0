#pragma once

#include "inspector/PresetDialogs.h"

#include <QStringList>

#include <functional>

// Answers the preset questions from a script and records what was asked
// ("name: <proposal>", "replace: <preset name>"). whileOpen runs while a
// question is "on screen", before it is answered.
class ScriptedPresetDialogs : public PresetDialogs
{
public:
    std::optional<QString> askPresetName(const QString &initialName) override
    {
        asked << QStringLiteral("name: ") + initialName;
        if (whileOpen)
            whileOpen();
        return nameAnswer;
    }
    bool confirmReplace(const QString &presetName) override
    {
        asked << QStringLiteral("replace: ") + presetName;
        if (whileOpen)
            whileOpen();
        return replaceAnswer;
    }

    std::optional<QString> nameAnswer;
    bool replaceAnswer = false;
    std::function<void()> whileOpen;
    QStringList asked;
};
