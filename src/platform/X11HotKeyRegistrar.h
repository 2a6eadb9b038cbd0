#pragma once

#include "platform/HotKeyRegistrar.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QHash>

struct xcb_connection_t;

// Hot keys on X11: passive key grabs on every root window, made on Qt's own
// XCB connection, and presses read back through a native event filter.
//
// Each combination is grabbed four times, plain and with Caps Lock, Num Lock
// and both, so the locks do not disable it. A grab another client holds
// fails with BadAccess (alreadyUsed); any other X error refuses the grab,
// and the result carries its code. X gives no error when one client grabs
// the same combination twice, so duplicates among our own grabs are found
// here. A held key's auto-repeat is reported once: Qt asks for detectable
// auto-repeat, so repeats come as presses without releases in between.
// While one of our own windows holds the keyboard (an open menu grabs it),
// the grabs stay idle and a press comes to that window instead: it is taken
// there as the same hot key, and never reaches the window. Each press is
// one X event, so it is reported once, whichever way it came.
class X11HotKeyRegistrar : public HotKeyRegistrar, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11HotKeyRegistrar(QObject *parent = nullptr);
    ~X11HotKeyRegistrar() override;

    bool install() override;
    GrabResult grab(quint32 id, const HotKeyCombination &combination) override;
    void ungrabAll() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // X modifier mask of a combination: Control, Shift, Mod1 (Alt), Mod4 (Super).
    static quint16 modifierMask(const HotKeyCombination &combination);

    // The name of a core X protocol error ("BadAccess" for 10, "BadValue"
    // for 2); empty for other codes (those of extensions).
    static QString errorName(int errorCode);

private:
    struct Grab
    {
        quint32 id;
        quint8 keycode;
        quint16 modifiers;
    };
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    QList<quint32> m_roots;
    QList<Grab> m_grabs;
    struct KeyState
    {
        bool down = false;
        quint32 lastPress = 0;
        quint32 lastRelease = 0;
    };
    QHash<quint8, KeyState> m_keyStates;
    bool m_installed = false;
};
