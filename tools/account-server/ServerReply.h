#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class AccountDatabase;

// The rest of a reply body that is too large to build at once: handed out
// piece by piece as the client takes them, each piece read from the database
// on a worker thread.
class ReplyStream
{
public:
    virtual ~ReplyStream() = default;
    // The worker lane the pieces are read on (the reading user's).
    QString lane;
    // The next piece of the body; empty once the body is complete.
    virtual QByteArray next(AccountDatabase &database) = 0;
};

// One reply of the account server: a status, its headers and a body (JSON,
// or empty for 204), whole or followed by a stream.
struct ServerReply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Defaults to JSON when there is a body.
    QByteArray contentType;
    // When set, body is only the start and the stream gives the rest.
    std::shared_ptr<ReplyStream> stream;
};
