#pragma once

#include <QNetworkReply>
#include <QString>

// Why a request's connection failed, in plain words for a status line: a
// clause without a capital or a full stop, naming `server` (as it reads in
// the sentence: "Supabase", "the release server"), for the caller to put
// behind what failed ("The update download failed because …", "Could not
// sign in: …"). The network layer's own text ("Connection closed") is kept
// only as the detail of a failure these words do not cover.
namespace NetworkFailure {

QString reason(QNetworkReply::NetworkError error, const QString &networkText, const QString &server);

} // namespace NetworkFailure
