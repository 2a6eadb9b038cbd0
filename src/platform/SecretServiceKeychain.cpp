// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "platform/SecretServiceKeychain.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeychain, "velmorax.keychain")

namespace {

const SecretSchema *schema()
{
    static const SecretSchema schema = {
        "com.velmorax.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

void logError(const char *what, GError *error)
{
    if (!error)
        return;
    // The message names the failure, never the secret.
    qCWarning(lcKeychain, "%s: %s", what, error->message);
    g_error_free(error);
}

} // namespace

std::optional<QByteArray> SecretServiceKeychain::load(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", s.constData(),
                                                            "account", a.constData(), nullptr);
    logError("keychain lookup failed", error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return result;
}

void SecretServiceKeychain::save(const QString &service, const QString &account, const QByteArray &data)
{
    GError *error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    SecretValue *value = secret_value_new(data.constData(), data.size(), "application/json");
    // Storing under the same attributes replaces the item's data in place.
    secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, "Velmorax account session", value,
                                      nullptr, &error, "service", s.constData(), "account", a.constData(), nullptr);
    secret_value_unref(value);
    logError("keychain store failed", error);
}

void SecretServiceKeychain::remove(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account", a.constData(),
                               nullptr);
    logError("keychain removal failed", error);
}
