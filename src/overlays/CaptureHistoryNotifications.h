#pragma once

#include <QString>

// The keyboard's requests to the capture-history overlay's view, posted on
// the notification hub by the overlay's key routing.
namespace CaptureHistoryNotifications {
// Payload: a CaptureHistorySelectionDirection.
inline const QString moveSelection = QStringLiteral("Velmorax.captureHistoryMoveSelection");
inline const QString restoreSelection = QStringLiteral("Velmorax.captureHistoryRestoreSelection");
inline const QString removeSelection = QStringLiteral("Velmorax.captureHistoryRemoveSelection");
} // namespace CaptureHistoryNotifications
