#pragma once

#include <QString>

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
namespace PasswordHash {

inline constexpr int defaultIterations = 210000;

QString hash(const QString &password, int iterations = defaultIterations);

// True when password matches the stored hash. Malformed hashes never match.
bool verify(const QString &password, const QString &stored);

} // namespace PasswordHash
