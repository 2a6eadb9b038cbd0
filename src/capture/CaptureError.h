#pragma once

#include <QString>

#include <optional>

// The capture engine's own errors.
enum class CaptureError {
    cancelled,
    noImage,
};

// The text the user reads after "Capture failed: " and the like.
QString errorDescription(CaptureError error);

// Why a capture step failed: one of the engine's errors, or a description
// that came from the system (a file or process error).
struct CaptureFailure
{
    std::optional<CaptureError> error;
    QString description;

    static CaptureFailure of(CaptureError error) { return {error, errorDescription(error)}; }
    static CaptureFailure system(const QString &description) { return {std::nullopt, description}; }
};
