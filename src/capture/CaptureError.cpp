/*
 * Maps each engine error to the sentence the user sees; any other value gives an empty string.
 */
#include "capture/CaptureError.h"

QString errorDescription(CaptureError error)
{
    switch (error) {
    case CaptureError::cancelled:
        return QStringLiteral("The capture was cancelled or the screen could not be read.");
    case CaptureError::noImage:
        return QStringLiteral("The screenshot file could not be read.");
    }
    return {};
}
