/*
 * Turns the account client's loaded presets, its default preset identifier and its sign-in state
 * into the preset row's title and menu items. The backend overload reads those three values and
 * forwards them. With no presets, the model holds only the placeholder: it has no entries and no
 * clear-default item.
 */
#include "inspector/PresetMenuModel.h"

#include "account/VelmoraxBackend.h"

PresetMenuModel PresetMenuModel::make(const QList<VelmoraxCloudPreset> &presets,
                                      const std::optional<QString> &defaultPresetID, bool isSignedIn)
{
    PresetMenuModel model;
    model.title = QStringLiteral("Presets");
    // The title names the default only when that preset is among the loaded
    // ones; the marks follow the identifier alone.
    if (defaultPresetID) {
        for (const VelmoraxCloudPreset &preset : presets) {
            // With duplicate identifiers, the title takes the first match, while the loop below
            // marks every preset that carries the default identifier.
            if (preset.id == *defaultPresetID) {
                if (!preset.name.isEmpty())
                    model.title = QStringLiteral("Default: ") + preset.name;
                break;
            }
        }
    }

    // Signed out, the placeholder leads to settings; signed in, it is a disabled line with no
    // action.
    if (presets.isEmpty()) {
        model.placeholder = isSignedIn
                                ? Item{QStringLiteral("No saved presets yet"), QString(), false, Action::none}
                                : Item{QStringLiteral("Sign in to sync presets"), QString(), true, Action::openSettings};
        return model;
    }

    for (const VelmoraxCloudPreset &preset : presets) {
        const bool isDefault = defaultPresetID && *defaultPresetID == preset.id;
        PresetEntry entry;
        entry.preset = preset;
        entry.symbol = isDefault ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("camera.filters");
        entry.items = {
            {QStringLiteral("Apply"), QStringLiteral("sparkles"), true, Action::apply},
            {isDefault ? QStringLiteral("Default preset") : QStringLiteral("Set as default"),
             isDefault ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("pin"), true, Action::makeDefault},
            {QStringLiteral("Replace with current settings"), QStringLiteral("arrow.triangle.2.circlepath"), true,
             Action::replace},
        };
        model.presets.append(entry);
    }
    // Enabled whenever a default identifier is set, even one that matches none of the loaded
    // presets.
    model.clearDefault = Item{QStringLiteral("Clear default preset"), QStringLiteral("pin.slash"),
                              defaultPresetID.has_value(), Action::clearDefault};
    return model;
}

PresetMenuModel PresetMenuModel::make(const VelmoraxBackend &backend)
{
    return make(backend.presets(), backend.defaultPresetID(), backend.isSignedIn());
}
