#pragma once

#include <QObject>
#include <QtGlobal>

// A key combination to grab system-wide: a virtual key code (platform/KeyCodes)
// and the modifier keys held with it.
struct HotKeyCombination
{
    quint32 virtualKeyCode = 0;
    bool command = false; // Super
    bool shift = false;
    bool option = false;  // Alt
    bool control = false;

    friend bool operator==(const HotKeyCombination &, const HotKeyCombination &) = default;
};

// System-wide key grabs of the desktop session. Presses of a grabbed
// combination are consumed and reported with the id given to grab(), on the
// main thread, from inside the platform's event handling: receivers must not
// do real work there.
class HotKeyRegistrar : public QObject
{
    Q_OBJECT

public:
    enum class GrabStatus {
        grabbed,
        // Another program holds the combination, or one of our own grabs does.
        alreadyUsed,
        // The key does not exist on this keyboard.
        unsupportedKey,
        // Refused for another reason.
        refused,
    };

    using QObject::QObject;

    // Starts press delivery. False when the session offers no global grabs
    // (no X11 display); may be tried again later.
    virtual bool install() = 0;
    virtual GrabStatus grab(quint32 id, const HotKeyCombination &combination) = 0;
    // Releases every grab made through this registrar.
    virtual void ungrabAll() = 0;

signals:
    void pressed(quint32 id);
};
