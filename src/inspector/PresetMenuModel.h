#pragma once

#include "account/VelmoraxCloudPreset.h"

#include <QList>
#include <QString>

#include <optional>

class VelmoraxBackend;

// What the preset row shows for one state of the account client: the
// button's title and the menu's items, top to bottom. Names are kept as
// stored (no mnemonic escaping; the menu builder does that). Each preset
// entry holds its own copy of the preset as it was when the model was made.
struct PresetMenuModel
{
    enum class Action {
        openSettings,  // "Sign in to sync presets"
        none,          // "No saved presets yet"
        apply,
        makeDefault,
        replace,
        clearDefault,
    };

    struct Item
    {
        QString title;
        QString symbol; // SymbolIcon name; empty: no icon
        bool enabled = true;
        Action action = Action::none;
    };

    // One submenu per preset.
    struct PresetEntry
    {
        VelmoraxCloudPreset preset;
        QString symbol; // "checkmark.seal.fill" for the default, else "camera.filters"
        QList<Item> items; // Apply, Set as default / Default preset, Replace with current settings
    };

    QString title;
    // While no preset is loaded: the one placeholder item; else empty.
    std::optional<Item> placeholder;
    QList<PresetEntry> presets;
    // Shown after a separator whenever presets is not empty.
    std::optional<Item> clearDefault;

    static PresetMenuModel make(const QList<VelmoraxCloudPreset> &presets, const std::optional<QString> &defaultPresetID,
                                bool isSignedIn);
    static PresetMenuModel make(const VelmoraxBackend &backend);
};
