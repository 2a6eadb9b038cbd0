#pragma once

#include "account/BackendFixture.h"
#include "account/LoopbackAccountServer.h"
#include "editor/EditorFixture.h"
#include "inspector/InspectorContext.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/ScriptedPresetDialogs.h"

#include <QHostAddress>
#include <QTemporaryDir>

#include <memory>

// The editor's shared objects (EditorFixture), the shortcut store, scripted
// preset questions and an account client pointed at baseUrl.
struct InspectorFixture : EditorFixture
{
    explicit InspectorFixture(const QString &baseUrl = QStringLiteral("http://127.0.0.1:9"))
        : shortcuts(shortcutSettings.settings())
        , account(baseUrl)
    {
    }

    // The client, made once; a session stored before the first call is restored.
    VelmoraxBackend &backend()
    {
        if (!account.backend)
            account.make();
        return *account.backend;
    }

    // Signs a new user up on the server the client points at.
    bool signUp(const QString &email = QStringLiteral("ada@example.com"))
    {
        VelmoraxBackend &b = backend();
        b.setAuthEmail(email);
        b.setAuthPassword(QStringLiteral("correct horse"));
        return accounttest::await([&](auto done) { b.signUp(done); }) && b.isSignedIn();
    }

    // A session that needs no network to be believed (valid for a day).
    void storeSession()
    {
        account.storeSession(accounttest::session(QStringLiteral("token"),
                                                  QDateTime::currentDateTimeUtc().addDays(1)));
    }

    InspectorContext context()
    {
        InspectorContext c;
        c.editorState = &state;
        c.captureStore = store.get();
        c.backend = &backend();
        c.shortcutSettings = &shortcuts;
        c.settingsOpener = &opener;
        c.cancelPendingVideoLoad = [this] { ++videoLoadCancels; };
        c.presetDialogs = &dialogs;
        return c;
    }

    testsupport::TempSettings shortcutSettings;
    ShortcutSettings shortcuts;
    accounttest::BackendFixture account;
    ScriptedPresetDialogs dialogs;
    int videoLoadCancels = 0;
};
