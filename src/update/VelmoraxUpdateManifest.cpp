/*
 * Decodes the release manifest from JSON into a VelmoraxUpdateManifest, all or nothing, through
 * the StrictJson readers. The six required members are read and checked together first. Then come
 * the download URL and each release note, and after them the optional members, which readOptional
 * writes straight into the record. The required values are copied in only at the end. Any failure
 * on the way returns no manifest.
 */
#include "update/VelmoraxUpdateManifest.h"

#include "model/StrictJson.h"

namespace {

// A URL text as the manifest carries it: it must parse, and be absolute.
std::optional<QUrl> parseUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // An empty text is refused, and so is one that fails strict parsing or has no scheme:
    // "//host/pkg.zip" parses but is relative.
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// An optional member: absent or null gives an empty result that is still a
// success; a value of another type fails.
template<typename T, typename Reader>
bool readOptional(const QJsonObject &object, const QString &key, Reader read, std::optional<T> &out)
{
    if (!StrictJson::isPresent(object, key))
        return true;
    // Whether the member counts as absent is left to StrictJson::isPresent. A present value that
    // the reader rejects leaves out empty and makes the result false.
    out = read(object, key);
    return out.has_value();
}

} // namespace

std::optional<VelmoraxUpdateManifest> VelmoraxUpdateManifest::decode(const QByteArray &json)
{
    const std::optional<QJsonObject> object = StrictJson::parseObject(json);
    if (!object)
        return std::nullopt;

    VelmoraxUpdateManifest manifest;

    const auto version = StrictJson::string(*object, QStringLiteral("version"));
    const auto build = StrictJson::integer(*object, QStringLiteral("build"));
    const auto minimumSystem = StrictJson::string(*object, QStringLiteral("minimum_system_version"));
    const auto releasedAt = StrictJson::string(*object, QStringLiteral("released_at"));
    const auto download = StrictJson::string(*object, QStringLiteral("download_url"));
    const auto notes = StrictJson::array(*object, QStringLiteral("release_notes"));
    // A single missing or mistyped required member fails the whole manifest.
    if (!version || !build || !minimumSystem || !releasedAt || !download || !notes)
        return std::nullopt;

    const std::optional<QUrl> downloadURL = parseUrl(*download);
    if (!downloadURL)
        return std::nullopt;

    // A single non-string note, such as a number, fails the manifest rather than being skipped. An
    // empty array leaves releaseNotes empty.
    for (const QJsonValue &note : *notes) {
        if (!note.isString())
            return std::nullopt;
        manifest.releaseNotes.append(note.toString());
    }

    // homepage_url is first read as text and parsed only when present. An absent one leaves
    // homepageURL empty, while a present text that does not parse fails the manifest.
    std::optional<QString> homepage;
    // The chain stops at the first optional member whose value has the wrong type.
    if (!readOptional(*object, QStringLiteral("display_version"), StrictJson::string, manifest.displayVersion)
        || !readOptional(*object, QStringLiteral("homepage_url"), StrictJson::string, homepage)
        || !readOptional(*object, QStringLiteral("package_size_bytes"), StrictJson::integer, manifest.packageSizeBytes)
        || !readOptional(*object, QStringLiteral("sha256"), StrictJson::string, manifest.sha256))
        return std::nullopt;
    if (homepage) {
        manifest.homepageURL = parseUrl(*homepage);
        if (!manifest.homepageURL)
            return std::nullopt;
    }

    manifest.version = *version;
    manifest.build = *build;
    manifest.minimumSystemVersion = *minimumSystem;
    manifest.releasedAt = *releasedAt;
    manifest.downloadURL = *downloadURL;
    return manifest;
}
