#pragma once

#include "account/VelmoraxUserPreferences.h"

#include <optional>

// What loading the account's preferences found. The coordinator replaces the
// local shortcut set when preferences came back, and uploads the local set
// only when the account has none stored: never after a failed load, so an
// outage or a bad reply cannot wipe the account's default preset and
// assignments.
struct VelmoraxPreferencesLoad
{
    enum class Outcome {
        loaded,    // the account's row was read
        noRow,     // the account has no preferences stored yet
        noSession, // nobody is signed in; nothing was asked
        failed,    // the request or its reply failed (status says why)
    };

    Outcome outcome = Outcome::noSession;
    std::optional<VelmoraxUserPreferences> preferences; // set only when loaded

    bool shouldUploadLocalShortcuts() const { return outcome == Outcome::noRow; }
};
