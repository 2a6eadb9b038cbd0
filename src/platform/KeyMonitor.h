#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QCoreApplication;
class QKeyEvent;

// One key-down as the program's overlays and the key recorder read it.
struct KeyDown
{
    // The key's virtual key code (KeyCodes): from the X key code of a real
    // press, from the Qt key of a synthesised one (no native code); none for
    // keys without one.
    std::optional<quint32> keyCode;
    Qt::KeyboardModifiers modifiers;
    int qtKey = 0;
    // What the key types with no modifier but Shift held: "a" for A and
    // Control+A, "A" for Shift+A, "!" for Shift+1 on a US layout, "1" for the
    // keypad's 1, and the private-use characters of arrows and function keys.
    QString charactersIgnoringModifiers;
    bool isAutoRepeat = false;
    // The event itself, valid only while the handler runs.
    const QKeyEvent *event = nullptr;

    // Reads a key event. Pure modifier presses are read too; the monitor
    // never hands them to its handlers.
    static KeyDown from(const QKeyEvent &event);
};

// The application-wide key-down monitor. Every key press aimed at any window
// of the program passes its handlers before it reaches the focused widget,
// and before a QAction or QShortcut can take it as a shortcut.
//
// Use: the composition root makes one and hands it to whatever needs keys
// (history overlay, launcher, key recorder). A user calls install() when it
// starts listening and remove() with the token when it stops. The handler
// returns true to consume the key (nothing else sees it) or false to pass it
// on. The most recently installed handler sees a key first; once one consumes
// it, older handlers do not see it. Presses of Shift, Control, Alt, Super and
// the lock keys alone never reach a handler. Main thread only.
//
// It filters both ShortcutOverride and KeyPress: Qt offers a key to its
// shortcut map (QAction shortcuts) with a ShortcutOverride before delivering
// the KeyPress. A handler runs once per press, whichever of the two arrives
// first; the other, and every re-delivery of the same event to parent widgets,
// gets the same answer.
class KeyMonitor : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(const KeyDown &)>;
    using Token = quint64;

    // Filters the events of app from now until the monitor is destroyed.
    explicit KeyMonitor(QCoreApplication *app, QObject *parent = nullptr);
    ~KeyMonitor() override;

    Token install(Handler handler);
    // Unknown or removed tokens are ignored. A handler may remove itself or
    // others while it runs; a removed handler is not called again.
    void remove(Token token);
    bool isInstalled(Token token) const;
    int handlerCount() const { return int(m_handlers.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Signature
    {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        QString text;
        bool autoRepeat = false;
        quint64 timestamp = 0;
        friend bool operator==(const Signature &, const Signature &) = default;
    };
    struct Delivery
    {
        const QEvent *event = nullptr;
        Signature signature;
        QList<const QObject *> receivers;
        bool consumed = false;
    };

    static Signature signatureOf(const QKeyEvent &event);
    bool dispatch(const QKeyEvent &event);
    // The answer already given for this event, when it is a re-delivery.
    std::optional<bool> redelivery(std::optional<Delivery> &delivery, const QObject *receiver,
                                   const QKeyEvent &event);

    QCoreApplication *m_app;
    QList<QPair<Token, Handler>> m_handlers;
    Token m_nextToken = 1;
    // The last ShortcutOverride: its KeyPress, when it follows, takes its answer.
    std::optional<Delivery> m_override;
    std::optional<Delivery> m_press;
};
