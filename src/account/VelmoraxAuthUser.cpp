/*
 * Converts the signed-in user between its struct and JSON, reading id as required and email as
 * optional. Parse errors name members under the given path, so a path of "user" reports "user.id";
 * a non-object value is reported at the path itself, or at "user" when no path is given.
 */
#include "account/VelmoraxAuthUser.h"

#include "account/AccountJson.h"

StrictJson::OrderedJsonObject VelmoraxAuthUser::toJson() const
{
    StrictJson::OrderedJsonObject object;
    object.insert(QStringLiteral("id"), id);
    if (email)
        object.insert(QStringLiteral("email"), *email);
    return object;
}

std::optional<VelmoraxAuthUser> VelmoraxAuthUser::fromJson(const QJsonValue &value, QString *error,
                                                           const QString &path)
{
    if (!value.isObject()) {
        if (error)
            *error = AccountJson::failure(path.isEmpty() ? QStringLiteral("user") : path, QStringLiteral("an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    VelmoraxAuthUser user;
    if (!AccountJson::requiredString(object, QStringLiteral("id"), path, &user.id, error)
        || !AccountJson::optionalString(object, QStringLiteral("email"), path, &user.email, error))
        return std::nullopt;
    return user;
}
