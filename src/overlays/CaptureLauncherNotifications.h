#pragma once

#include <QMetaType>
#include <QString>

// The direction of a selection move in the capture launcher; the payload of
// its move notification.
enum class CaptureLauncherSelectionDirection {
    previous,
    next,
};
Q_DECLARE_METATYPE(CaptureLauncherSelectionDirection)

// The launcher's key routing asks its view through these notifications.
namespace CaptureLauncherNotifications {
// Payload: a CaptureLauncherSelectionDirection.
inline const QString moveSelection = QStringLiteral("Velmorax.captureLauncherMoveSelection");
inline const QString confirmSelection = QStringLiteral("Velmorax.captureLauncherConfirmSelection");
} // namespace CaptureLauncherNotifications
