#pragma once

#include "model/StrictJson.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The signed-in user as the authentication service describes it.
struct VelmoraxAuthUser
{
    QString id;
    std::optional<QString> email;

    // {"id": ..., "email": ...}; "email" only when present.
    StrictJson::OrderedJsonObject toJson() const;
    // Members beyond "id" and "email" are ignored.
    static std::optional<VelmoraxAuthUser> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                    const QString &path = QString());

    friend bool operator==(const VelmoraxAuthUser &, const VelmoraxAuthUser &) = default;
};
