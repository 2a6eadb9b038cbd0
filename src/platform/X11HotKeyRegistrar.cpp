#include "platform/X11HotKeyRegistrar.h"

#include "platform/KeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iterator>

namespace {

// The lock modifiers a grab must ignore: Caps Lock and Num Lock (Mod2 on
// every keymap in use).
constexpr quint16 kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers that tell combinations apart.
constexpr quint16 kSignificantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
constexpr quint8 kBadAccess = 10;
// Repeats of a held key follow each other (and the first press) well within
// this; a press later than that after a release we never saw is a new one.
constexpr quint32 kRepeatWindowMs = 1000;

} // namespace

X11HotKeyRegistrar::X11HotKeyRegistrar(QObject *parent)
    : HotKeyRegistrar(parent)
{
}

X11HotKeyRegistrar::~X11HotKeyRegistrar()
{
    ungrabAll();
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

quint16 X11HotKeyRegistrar::modifierMask(const HotKeyCombination &combination)
{
    quint16 mask = 0;
    if (combination.control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (combination.shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (combination.option)
        mask |= XCB_MOD_MASK_1;
    if (combination.command)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool X11HotKeyRegistrar::install()
{
    if (m_installed)
        return true;
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return false;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    m_connection = x11->connection();
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it)) {
        m_roots.append(it.data->root);
    }
    if (m_roots.isEmpty())
        return false;
    application->installNativeEventFilter(this);
    m_installed = true;
    return true;
}

QString X11HotKeyRegistrar::errorName(int errorCode)
{
    // The core protocol's errors, by code.
    static const char *const names[] = {
        "BadRequest", "BadValue", "BadWindow",   "BadPixmap", "BadAtom",   "BadCursor",
        "BadFont",    "BadMatch", "BadDrawable", "BadAccess", "BadAlloc",  "BadColor",
        "BadGC",      "BadIDChoice", "BadName",  "BadLength", "BadImplementation",
    };
    if (errorCode < 1 || errorCode > int(std::size(names)))
        return {};
    return QString::fromLatin1(names[errorCode - 1]);
}

HotKeyRegistrar::GrabResult X11HotKeyRegistrar::grab(quint32 id, const HotKeyCombination &combination)
{
    if (!m_installed)
        return GrabStatus::refused;
    const std::optional<quint32> keycode = KeyCodes::x11FromVk(combination.virtualKeyCode);
    if (!keycode || *keycode > 255)
        return GrabStatus::unsupportedKey;
    const Grab grab{id, quint8(*keycode), modifierMask(combination)};
    for (const Grab &held : std::as_const(m_grabs)) {
        if (held.keycode == grab.keycode && held.modifiers == grab.modifiers)
            return GrabStatus::alreadyUsed;
    }

    // owner_events off: while the grab is active, the press and its release
    // come to the root window even when one of our own windows has the focus
    // (an open history overlay must see its own hot key to close again).
    QList<xcb_void_cookie_t> cookies;
    for (quint32 root : std::as_const(m_roots)) {
        for (quint16 variant : kLockVariants) {
            cookies.append(xcb_grab_key_checked(m_connection, 0, root, grab.modifiers | variant, grab.keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::optional<quint8> errorCode;
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            if (!errorCode || error->error_code == kBadAccess)
                errorCode = error->error_code;
            std::free(error);
        }
    }
    if (errorCode) {
        // Release the variants that did succeed; an ungrab never touches
        // another client's grab.
        ungrab(grab);
        xcb_flush(m_connection);
        return {*errorCode == kBadAccess ? GrabStatus::alreadyUsed : GrabStatus::refused, *errorCode};
    }
    m_grabs.append(grab);
    return GrabStatus::grabbed;
}

void X11HotKeyRegistrar::ungrab(const Grab &grab)
{
    for (quint32 root : std::as_const(m_roots)) {
        for (quint16 variant : kLockVariants)
            xcb_ungrab_key(m_connection, grab.keycode, root, grab.modifiers | variant);
    }
}

void X11HotKeyRegistrar::ungrabAll()
{
    if (!m_connection || m_grabs.isEmpty())
        return;
    if (!QCoreApplication::instance()) {
        // Qt's connection is gone with the application, and the grabs with it.
        m_grabs.clear();
        m_keyStates.clear();
        return;
    }
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab);
    xcb_flush(m_connection);
    m_grabs.clear();
    m_keyStates.clear();
}

bool X11HotKeyRegistrar::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // A press of a grabbed combination comes to the root window, except while
    // one of our own windows holds the keyboard (an open menu grabs it): the
    // passive grab then stays idle and the press comes to that window, which
    // would take it as an ordinary key. There it is a hot-key press as well.
    // Only presses the server reported count there: one another client sent
    // (XSendEvent) is left to the window.
    const bool atRoot = m_roots.contains(key->event);
    if (!atRoot && (event->response_type & 0x80))
        return false;

    if (type == XCB_KEY_RELEASE) {
        const auto it = m_keyStates.find(key->detail);
        if (it == m_keyStates.end() || (!atRoot && !it->down))
            return false;
        it->down = false;
        it->lastRelease = key->time;
        return true;
    }
    const quint16 modifiers = key->state & kSignificantModifiers;
    for (const Grab &grab : std::as_const(m_grabs)) {
        if (grab.keycode != key->detail || grab.modifiers != modifiers)
            continue;
        KeyState &state = m_keyStates[grab.keycode];
        // Auto-repeat of a held key: presses without a release in between
        // (detectable auto-repeat, which Qt asks for), or a release and a
        // press with the same time stamp (plain auto-repeat).
        const bool repeat = (state.down && key->time - state.lastPress < kRepeatWindowMs)
            || (!state.down && state.lastRelease != 0 && key->time == state.lastRelease);
        state.down = true;
        state.lastPress = key->time;
        if (!repeat)
            emit pressed(grab.id);
        return true;
    }
    return false;
}
