/*
 * Turns a failed registration result into user-facing text. A ready-made message wins; the
 * already-used and unavailable statuses each get their own sentence. An X error code is named
 * through the X11 registrar when it has a name.
 */
#include "shortcuts/HotKeyRegistrationResult.h"

#include "platform/X11HotKeyRegistrar.h"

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
    const QString failed = QStringLiteral("Velmorax could not register ") + shortcut.displayText()
        + QStringLiteral(" for ") + targetTitle + QLatin1Char('.');
    if (statusCode == unavailableStatus)
        return failed + QStringLiteral(" System-wide shortcuts need an X11 session.");
    const qint32 code = statusCode.value_or(0);
    // Only codes 1 to 255 get the server clause; refusedStatus, a missing status or any other
    // value leaves just the failure sentence.
    if (code < 1 || code > 255)
        return failed;
    // An empty name falls back to the number, giving for example "X error 10".
    const QString name = X11HotKeyRegistrar::errorName(code);
    return failed + QStringLiteral(" The X server refused it (")
        + (name.isEmpty() ? QStringLiteral("X error ") + QString::number(code) : name) + QStringLiteral(").");
}
