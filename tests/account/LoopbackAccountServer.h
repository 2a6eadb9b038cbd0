/*
 * Runs the account server in-process for tests. The constructor opens a SQLite database in a
 * temporary directory and lets the caller change the server options. It then listens on port 0, so
 * the system picks a free loopback port, which url() builds on.
 */
#pragma once

#include "AccountDatabase.h"
#include "AccountServer.h"

#include <QHostAddress>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The account server of tools/, in-process on a free loopback port with a
// temporary database.
struct LoopbackAccountServer
{
    explicit LoopbackAccountServer(const std::function<void(AccountServer::Options &)> &adjust = {})
    {
        QString error;
        // The constructor goes on even when the database fails to open, and the error text is
        // dropped, so a test checks opened.
        opened = database.open(dir.filePath("accounts.sqlite"), &error);
        AccountServer::Options options;
        // This matches the "test-key" that send() in LoopbackHttp.h puts in every apikey header.
        options.publishableKey = "test-key";
        options.passwordIterations = 1000;
        if (adjust)
            adjust(options);
        server = std::make_unique<AccountServer>(database, options);
        port = server->listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // Members are destroyed in reverse order, so the server goes before its database, and the
    // database before the directory that holds its file.
    QTemporaryDir dir;
    AccountDatabase database;
    bool opened = false;
    std::unique_ptr<AccountServer> server;
    quint16 port = 0;
};
