#pragma once

#include "AccountDatabase.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonObject>

#include <functional>

class QHttpServerRequest;

// The account project the client talks to: the slice of a hosted auth and
// REST service that Velmorax uses (sign-up, password sign-in, refresh,
// logout, and the tables "velmorax_presets" and "velmorax_user_preferences"),
// with each user limited to the rows that carry their own user id.
class AccountServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Options
    {
        // The value every request must carry in its "apikey" header.
        QByteArray publishableKey;
        qint64 accessTokenLifetime = 3600; // seconds
        int passwordIterations = 210000;
        // Seconds since 1970; the system clock unless a test sets its own.
        std::function<qint64()> clock;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body; // JSON, or empty for 204
    };

    // The database must outlive the server.
    AccountServer(AccountDatabase &database, Options options, QObject *parent = nullptr);

    // One request, as the HTTP layer hands it over: exposed so the routing can
    // be exercised without sockets.
    Reply handle(const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                 const QByteArray &body);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Caller
    {
        bool anonymous = true;
        QString userId;
        QString sessionId;
    };

    qint64 nowSecs() const;
    Reply signUp(const QByteArray &body);
    Reply signInWithPassword(const QByteArray &body);
    Reply refresh(const QByteArray &body);
    Reply logout(const QByteArray &authorization);
    Reply rest(const QByteArray &method, const QString &tableName, const QByteArray &rawQuery,
               const QByteArray &authorization, const QByteArray &prefer, const QByteArray &body);
    Reply issueSession(const AccountDatabase::User &user, const QString &sessionId);
    // Fills caller from an Authorization header; a reply when it is refused.
    std::optional<Reply> authenticate(const QByteArray &authorization, Caller *caller);
    QJsonObject rowToJson(const AccountDatabase::Table &table, const AccountDatabase::Row &row,
                          const QStringList &columns) const;

    AccountDatabase &m_database;
    Options m_options;
    QByteArray m_secret;
};
