/*
 * Resolves the account project's address and publishable key from three sources in turn: the
 * top-level Info.json value, then an environment variable, then the built-in value nested under
 * the defaults object. At each step an address must parse in strict mode and pass isAcceptableURL,
 * so a malformed value falls through to the next source. A key only has to be a non-empty string.
 * isConfigured looks at the key alone.
 */
#include "account/VelmoraxSupabaseConfig.h"

#include "platform/BundleInfo.h"
#include "platform/Environment.h"

#include <QVariantMap>

namespace VelmoraxSupabaseConfig {

namespace {

// A string value of Info.json; anything else (absent, a number, ...) is none.
std::optional<QString> infoString(const QVariant &value)
{
    // Only a real string counts. For example, the number 42 in Info.json yields none, not the text
    // "42".
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QVariant builtIn(const BundleInfo &info, const char *key)
{
    // A missing or non-map defaults object converts to an empty map, so the lookup yields an
    // invalid QVariant, which infoString turns into none.
    return info.value(QString::fromLatin1(builtInDefaultsInfoKey)).toMap().value(QString::fromLatin1(key));
}

} // namespace

bool isAcceptableURL(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.scheme().isEmpty();
}

QUrl defaultProjectURL(const BundleInfo &info)
{
    const auto text = infoString(builtIn(info, urlInfoKey));
    if (!text)
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    return isAcceptableURL(url) ? url : QUrl();
}

QString defaultPublishableKey(const BundleInfo &info)
{
    return infoString(builtIn(info, keyInfoKey)).value_or(QString());
}

QUrl projectURL(const BundleInfo &info, const Environment &environment)
{
    if (const auto text = infoString(info.value(QString::fromLatin1(urlInfoKey))); text && !text->isEmpty()) {
        const QUrl url(*text, QUrl::StrictMode);
        if (isAcceptableURL(url))
            return url;
    }
    if (const QString text = environment.value(QString::fromLatin1(urlEnvironmentVariable)); !text.isEmpty()) {
        const QUrl url(text, QUrl::StrictMode);
        if (isAcceptableURL(url))
            return url;
    }
    // The built-in address passes the same test, so the result is an invalid QUrl when no source
    // qualifies.
    return defaultProjectURL(info);
}

QString publishableKey(const BundleInfo &info, const Environment &environment)
{
    if (const auto text = infoString(info.value(QString::fromLatin1(keyInfoKey))); text && !text->isEmpty())
        return *text;
    if (const QString text = environment.value(QString::fromLatin1(keyEnvironmentVariable)); !text.isEmpty())
        return text;
    return defaultPublishableKey(info);
}

bool isConfigured(const BundleInfo &info, const Environment &environment)
{
    return !publishableKey(info, environment).isEmpty();
}

} // namespace VelmoraxSupabaseConfig
