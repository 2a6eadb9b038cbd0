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

    // What a grab came to, with the code of the X error the server refused
    // it with (BadAccess, 10, for a combination another program holds); 0
    // when the server sent none.
    struct GrabResult
    {
        GrabResult(GrabStatus status = GrabStatus::grabbed, quint8 errorCode = 0)
            : status(status), errorCode(errorCode)
        {
        }
        GrabStatus status;
        quint8 errorCode;

        friend bool operator==(const GrabResult &, const GrabResult &) = default;
    };

    using QObject::QObject;

    // Starts press delivery. False when the session offers no global grabs
    // (no X11 display); may be tried again later.
    virtual bool install() = 0;
    virtual GrabResult grab(quint32 id, const HotKeyCombination &combination) = 0;
    // Releases every grab made through this registrar.
    virtual void ungrabAll() = 0;

signals:
    void pressed(quint32 id);
};
