#pragma once

#include <QString>
#include <QUrl>

class BundleInfo;
class Environment;

// Where the account project is and the key it wants, worked out anew on every
// read. First match wins:
//   address: Info.json "VelmoraxSupabaseURL" (a non-empty string that is an
//            absolute URL), else $VELMORAX_SUPABASE_URL (same test), else the
//            built-in address;
//   key:     Info.json "VelmoraxSupabasePublishableKey" (a non-empty string),
//            else $VELMORAX_SUPABASE_PUBLISHABLE_KEY, else the built-in key.
// Values are never trimmed. The built-in values are the members of the same
// names inside Info.json's "VelmoraxBuiltInDefaults" object, written by the
// build (CMake cache variables VELMORAX_SUPABASE_URL and
// VELMORAX_SUPABASE_PUBLISHABLE_KEY): an installation that sets the top-level
// keys pins its project; otherwise the environment can redirect it.
namespace VelmoraxSupabaseConfig {

inline constexpr char urlInfoKey[] = "VelmoraxSupabaseURL";
inline constexpr char keyInfoKey[] = "VelmoraxSupabasePublishableKey";
inline constexpr char builtInDefaultsInfoKey[] = "VelmoraxBuiltInDefaults";
inline constexpr char urlEnvironmentVariable[] = "VELMORAX_SUPABASE_URL";
inline constexpr char keyEnvironmentVariable[] = "VELMORAX_SUPABASE_PUBLISHABLE_KEY";

// The built-in values; an invalid URL and an empty key when the build has none.
QUrl defaultProjectURL(const BundleInfo &info);
QString defaultPublishableKey(const BundleInfo &info);

QUrl projectURL(const BundleInfo &info, const Environment &environment);
QString publishableKey(const BundleInfo &info, const Environment &environment);
bool isConfigured(const BundleInfo &info, const Environment &environment);

// "URL from a string": a non-empty absolute URL with a scheme.
bool isAcceptableURL(const QUrl &url);

} // namespace VelmoraxSupabaseConfig
