#include "shortcuts/HotKeyRegistrationResult.h"

QString HotKeyRegistrationResult::displayMessage() const
{
    if (message)
        return *message;
    const QString targetTitle = title(target).toLower();
    if (statusCode == alreadyUsedStatus) {
        return shortcut.displayText()
            + QStringLiteral(" is already used by the desktop or another program. Choose a different shortcut for ")
            + targetTitle + QLatin1Char('.');
    }
    return QStringLiteral("Velmorax could not register ") + shortcut.displayText() + QStringLiteral(" for ") + targetTitle
        + QStringLiteral(". OSStatus ") + QString::number(statusCode.value_or(0)) + QLatin1Char('.');
}
