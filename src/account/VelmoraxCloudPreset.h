#pragma once

#include "model/EditorPresetSettings.h"
#include "model/StrictJson.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One row of the table "velmorax_presets". The three time stamps are the
// server's text, never parsed.
struct VelmoraxCloudPreset
{
    QString id;
    QString userID;
    QString name;
    EditorPresetSettings settings;
    bool isFavorite = false;
    std::optional<QString> lastUsedAt;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    StrictJson::OrderedJsonObject toJson() const;
    static std::optional<VelmoraxCloudPreset> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                       const QString &path = QString());

    friend bool operator==(const VelmoraxCloudPreset &, const VelmoraxCloudPreset &) = default;
};
