#pragma once

#include <QString>

#include <optional>
#include <utility>

// The one error of the account client: a text that is also its description.
struct VelmoraxBackendError
{
    QString message;
    QString localizedDescription() const { return message; }
};

// The outcome of one step of the request pipeline: a value, or the text of
// what went wrong (the client's own messages, the server's, the reader's
// text for replies that do not decode, or, for a request that got no whole
// answer, what became of its connection: `transport`).
template <typename T>
struct BackendResult
{
    std::optional<T> value;
    QString error;
    bool transport = false;

    static BackendResult success(T v) { return {std::move(v), {}, false}; }
    static BackendResult failure(QString text) { return {std::nullopt, std::move(text), false}; }
    static BackendResult transportFailure(QString text) { return {std::nullopt, std::move(text), true}; }
    // The failure of another step, passed on as it is.
    template <typename U>
    static BackendResult failureOf(const BackendResult<U> &other)
    {
        return {std::nullopt, other.error, other.transport};
    }
    bool ok() const { return value.has_value(); }
};
