/*
 * Helpers shared by the account tests. They include a presenter that counts how often the editor
 * is shown and a wait that polls until a completion-style operation reports back. There are canned
 * session and shortcut records, and a fixture that owns every dependency a VelmoraxBackend is
 * built from. The fixture points the backend at a base URL through its own environment and lets a
 * test seed or read the keychain item that holds the session. It builds the backend only when
 * make() is called, so a test arranges keychain and defaults first.
 */
#pragma once

#include "account/VelmoraxBackend.h"
#include "model/EditorState.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/EditorPresenter.h"
#include "platform/Environment.h"
#include "support/FakeKeychain.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace accounttest {

struct CountingPresenter : EditorPresenter
{
    void showEditor() override { ++shown; }
    int shown = 0;
};

// Runs an operation that takes a completion and waits for it; false when it
// did not complete in time.
inline bool await(const std::function<void(std::function<void()>)> &start, int timeoutMs = 15000)
{
    // The flag is shared with the completion so that it stays alive if the completion runs after
    // await has already given up.
    auto finished = std::make_shared<bool>(false);
    start([finished] { *finished = true; });
    QDeadlineTimer deadline(timeoutMs);
    // qWait keeps the event loop turning in 5 ms steps, so network replies and queued calls can
    // run. The default gives up after 15000 ms.
    while (!*finished && !deadline.hasExpired())
        QTest::qWait(5);
    return *finished;
}

inline VelmoraxAuthSession session(const QString &token, std::optional<QDateTime> expiresAt,
                                   std::optional<QString> refreshToken = QString("rt-old"))
{
    // The record is filled in order: access token, refresh token (by default "rt-old"), expiry,
    // then user id and email.
    return {token, refreshToken, expiresAt, {"u1", QString("ada@example.com")}};
}

// The record of a fresh editor.
inline EditorPresetSettings editorDefaults()
{
    return EditorState(nullptr).presetSettings();
}

inline VelmoraxShortcutSnapshot shortcuts()
{
    // Three shortcuts are built here; the other four come from CaptureShortcut's own defaults.
    CaptureShortcut area{"4", false, true, false, true, 21u};
    CaptureShortcut window{"5", false, true, false, true, 23u};
    CaptureShortcut full{"3", false, true, false, true, 20u};
    return {area,
            CaptureShortcut::defaultApp(),
            window,
            full,
            CaptureShortcut::defaultTimer(),
            CaptureShortcut::defaultLauncher(),
            CaptureShortcut::defaultCaptureHistory()};
}

// A backend with its own keyring, defaults and environment, pointed at baseUrl.
struct BackendFixture
{
    explicit BackendFixture(const QString &baseUrl, const QString &key = QStringLiteral("test-key"))
    {
        environment.setValue("VELMORAX_SUPABASE_URL", baseUrl);
        environment.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", key);
    }

    void storeSession(const VelmoraxAuthSession &s)
    {
        // This writes the item directly into the fake's map, so no keychain save is counted
        // (restoresFromKeychain expects saves to stay 0).
        keychain.items.insert({"com.velmorax.auth", "supabase-session"}, s.toJson().toJson());
    }
    std::optional<QByteArray> storedSession() const
    {
        const QPair<QString, QString> item{"com.velmorax.auth", "supabase-session"};
        // An absent item is told apart from one that holds empty bytes.
        if (!keychain.items.contains(item))
            return std::nullopt;
        return keychain.items.value(item);
    }

    VelmoraxBackend &make()
    {
        // Each call replaces any earlier backend. clock is passed as it stands and is null unless
        // the test has set it.
        backend = std::make_unique<VelmoraxBackend>(VelmoraxBackend::Dependencies{
            &info, &environment, &keychain, defaults.settings(), clock.get(), &presenter});
        return *backend;
    }

    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::FakeKeychain keychain;
    testsupport::TempSettings defaults;
    std::unique_ptr<ManualClock> clock;
    CountingPresenter presenter;
    std::unique_ptr<VelmoraxBackend> backend;
};

} // namespace accounttest
