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
// what went wrong (the client's own messages, the network layer's text for
// transport failures, the reader's text for replies that do not decode).
template <typename T>
struct BackendResult
{
    std::optional<T> value;
    QString error;

    static BackendResult success(T v) { return {std::move(v), {}}; }
    static BackendResult failure(QString text) { return {std::nullopt, std::move(text)}; }
    bool ok() const { return value.has_value(); }
};
