#pragma once

#include <QString>

#include <optional>

// The two questions of the preset row, asked modally; each call returns when
// the user has answered.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // The naming dialog of a new preset, its field holding `initialName`
    // selected and taking the keyboard, so typing replaces it. The field's
    // text as typed when "Save" confirms; nothing when cancelled.
    virtual std::optional<QString> askPresetName(const QString &initialName) = 0;
    // The confirmation before the preset named `presetName` is overwritten;
    // true only for "Replace".
    virtual bool confirmReplace(const QString &presetName) = 0;
};
