#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The release manifest: one JSON object describing the newest release.
// Only ever made by decoding; it is never written.
struct VelmoraxUpdateManifest
{
    QString version;                          // "version"
    std::optional<QString> displayVersion;    // "display_version"
    qint64 build = 0;                         // "build"
    QString minimumSystemVersion;             // "minimum_system_version" (carried only)
    QString releasedAt;                       // "released_at" (carried only, never parsed)
    QUrl downloadURL;                         // "download_url"
    std::optional<QUrl> homepageURL;          // "homepage_url" (carried only)
    std::optional<qint64> packageSizeBytes;   // "package_size_bytes" (the download stops past it)
    std::optional<QString> sha256;            // "sha256"
    QStringList releaseNotes;                 // "release_notes" (may be empty)

    // The whole record, or none: a missing, null or mistyped required key, a
    // mistyped optional key or a URL text that does not parse fails it.
    // Unknown keys are ignored; null in an optional key reads as absent.
    static std::optional<VelmoraxUpdateManifest> decode(const QByteArray &json);
};
