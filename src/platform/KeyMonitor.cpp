#include "platform/KeyMonitor.h"

#include "platform/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>

KeyDown KeyDown::from(const QKeyEvent &event)
{
    KeyDown key;
    key.qtKey = event.key();
    key.modifiers = event.modifiers();
    key.isAutoRepeat = event.isAutoRepeat();
    key.event = &event;
    // A real press names its physical key; a synthesised one has no native
    // code and only its Qt key, read as a US layout.
    key.keyCode = event.nativeScanCode() != 0
        ? KeyCodes::vkFromX11(event.nativeScanCode())
        : KeyCodes::vkFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));

    // Keys that type no character of their own (arrows, function keys, the
    // keypad, Return, Escape) have fixed characters.
    if (key.keyCode) {
        const QString fixed = KeyCodes::characterIgnoringModifiers(*key.keyCode);
        if (!fixed.isEmpty()) {
            key.charactersIgnoringModifiers = fixed;
            return key;
        }
    }
    // Character keys: Qt's key is the character the layout gives with the
    // modifiers held, letters in upper case. Control, Alt and Super change
    // nothing here; Shift decides the letter's case.
    const int qtKey = event.key();
    if (qtKey >= 0x20 && qtKey < Qt::Key_Escape && qtKey != 0x7F) {
        const char32_t scalar = char32_t(qtKey);
        QString text = QString::fromUcs4(&scalar, 1);
        if (!event.modifiers().testFlag(Qt::ShiftModifier))
            text = text.toLower();
        key.charactersIgnoringModifiers = text;
    }
    return key;
}

KeyMonitor::KeyMonitor(QCoreApplication *app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    m_app->installEventFilter(this);
}

KeyMonitor::~KeyMonitor()
{
    m_app->removeEventFilter(this);
}

KeyMonitor::Token KeyMonitor::install(Handler handler)
{
    const Token token = m_nextToken++;
    m_handlers.append({token, std::move(handler)});
    return token;
}

void KeyMonitor::remove(Token token)
{
    m_handlers.removeIf([token](const auto &entry) { return entry.first == token; });
}

bool KeyMonitor::isInstalled(Token token) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [token](const auto &entry) { return entry.first == token; });
}

KeyMonitor::Signature KeyMonitor::signatureOf(const QKeyEvent &event)
{
    return Signature{event.key(),        event.modifiers(),     event.nativeScanCode(),
                     event.nativeVirtualKey(), event.text(),    event.isAutoRepeat(),
                     event.timestamp()};
}

std::optional<bool> KeyMonitor::redelivery(std::optional<Delivery> &delivery, const QObject *receiver,
                                           const QKeyEvent &event)
{
    // Qt hands one event object to the window, then to the focused widget,
    // then to each parent that has not accepted it: one press. The same
    // object reaching a receiver a second time is a new press that happens
    // to reuse the memory.
    if (!delivery || delivery->event != &event || delivery->signature != signatureOf(event)
        || delivery->receivers.contains(receiver))
        return std::nullopt;
    delivery->receivers.append(receiver);
    return delivery->consumed;
}

bool KeyMonitor::dispatch(const QKeyEvent &event)
{
    if (m_handlers.isEmpty() || KeyCodes::isModifierKey(event.key()))
        return false;
    const KeyDown key = KeyDown::from(event);
    // Newest first; a handler may install or remove handlers while it runs.
    const QList<QPair<Token, Handler>> handlers = m_handlers;
    for (auto it = handlers.crbegin(); it != handlers.crend(); ++it) {
        if (!isInstalled(it->first))
            continue;
        if (it->second && it->second(key))
            return true;
    }
    return false;
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease) {
        // A press is over: what was remembered of it can go.
        m_override.reset();
        m_press.reset();
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);

    bool consumed = false;
    if (type == QEvent::ShortcutOverride) {
        if (const auto answer = redelivery(m_override, watched, *keyEvent)) {
            consumed = *answer;
        } else {
            consumed = dispatch(*keyEvent);
            m_override = Delivery{event, signatureOf(*keyEvent), {watched}, consumed};
        }
    } else if (const auto answer = redelivery(m_press, watched, *keyEvent)) {
        consumed = *answer;
    } else {
        if (m_override && m_override->signature == signatureOf(*keyEvent)) {
            // The press its ShortcutOverride announced: the handlers have
            // answered already.
            consumed = m_override->consumed;
        } else {
            consumed = dispatch(*keyEvent);
        }
        m_override.reset();
        m_press = Delivery{event, signatureOf(*keyEvent), {watched}, consumed};
    }
    if (consumed) {
        // An accepted ShortcutOverride keeps the key from the shortcut map;
        // the KeyPress that follows is then swallowed here.
        event->accept();
    }
    return consumed;
}
