#pragma once

#include "AccountDatabase.h"
#include "AccountServer.h"
#include "account/BackendFixture.h"
#include "editor/EditorFixture.h"
#include "inspector/InspectorContext.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/ScriptedPresetDialogs.h"

#include <QHostAddress>
#include <QTemporaryDir>

#include <memory>

// The account server of tools/, in-process on a free loopback port with a
// temporary database.
struct LoopbackAccountServer
{
    LoopbackAccountServer()
    {
        QString error;
        opened = database.open(dir.filePath("accounts.sqlite"), &error);
        AccountServer::Options options;
        options.publishableKey = "test-key";
        options.passwordIterations = 1000;
        server = std::make_unique<AccountServer>(database, options);
        port = server->listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    QTemporaryDir dir;
    AccountDatabase database;
    bool opened = false;
    std::unique_ptr<AccountServer> server;
    quint16 port = 0;
};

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
