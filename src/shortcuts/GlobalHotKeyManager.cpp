/*
 * Binds each screenshot shortcut target to a system-wide hot key through a HotKeyRegistrar, and
 * turns presses back into calls of a stored action. registerShortcuts releases every grab and
 * stores the action. It installs the registrar if no install has succeeded yet, then checks and
 * grabs each target's shortcut in allScreenshotShortcutTargets() order, recording each successful
 * grab in m_registered. The registrar's pressed signal reaches handlePress, which maps the id back
 * to a target. On a queued call it first offers the registered combination to the diversion, and
 * otherwise runs the action. A hot-key id is the target's list position plus one, so id 0 never
 * names a target.
 */
#include "shortcuts/GlobalHotKeyManager.h"

#include "platform/HotKeyRegistrar.h"
#include "platform/KeyCodes.h"
#include "platform/X11HotKeyRegistrar.h"
#include "shortcuts/HotKeyDiversion.h"
#include "shortcuts/ShortcutSettings.h"

#include <QPointer>

// Delegates with a newly allocated X11 registrar, which the other constructor reparents so that
// the manager owns it.
GlobalHotKeyManager::GlobalHotKeyManager(QObject *parent)
    : GlobalHotKeyManager(new X11HotKeyRegistrar, parent)
{
}

GlobalHotKeyManager::GlobalHotKeyManager(HotKeyRegistrar *registrar, QObject *parent)
    : QObject(parent)
    , m_registrar(registrar)
{
    // Parenting makes Qt delete the registrar in ~QObject, which runs after this class's
    // destructor body, so ungrabAll there still reaches a live registrar.
    m_registrar->setParent(this);
    connect(m_registrar, &HotKeyRegistrar::pressed, this, &GlobalHotKeyManager::handlePress);
}

GlobalHotKeyManager::~GlobalHotKeyManager()
{
    m_registrar->ungrabAll();
}

quint32 GlobalHotKeyManager::hotKeyID(ScreenshotShortcutTarget target)
{
    // Position in the fixed target list plus one: area at index 0 gets 1, captureHistory at index
    // 6 gets 7.
    return quint32(allScreenshotShortcutTargets().indexOf(target)) + 1;
}

std::optional<ScreenshotShortcutTarget> GlobalHotKeyManager::targetForHotKeyID(quint32 id)
{
    // Rejects 0 and anything past the list size, such as 8 with seven targets; ids 1 to 7 index
    // back at id - 1.
    if (id < 1 || id > quint32(allScreenshotShortcutTargets().size()))
        return std::nullopt;
    return allScreenshotShortcutTargets().at(int(id) - 1);
}

std::optional<quint32> GlobalHotKeyManager::carbonKeyCode(const CaptureShortcut &shortcut)
{
    return shortcut.systemHotKeyCode();
}

quint32 GlobalHotKeyManager::carbonModifiers(const CaptureShortcut &shortcut)
{
    // Each set flag ORs in its own bit; command plus shift gives 0x0100 | 0x0200 = 0x0300, and no
    // flags give 0.
    quint32 modifiers = 0;
    if (shortcut.command)
        modifiers |= 0x0100;
    if (shortcut.shift)
        modifiers |= 0x0200;
    if (shortcut.option)
        modifiers |= 0x0800;
    if (shortcut.control)
        modifiers |= 0x1000;
    return modifiers;
}

QList<HotKeyRegistrationResult> GlobalHotKeyManager::registerShortcuts(const ShortcutSettings &shortcuts, Action action)
{
    // Every round starts empty: earlier grabs and their recorded combinations are dropped, so a
    // target whose new shortcut fails stays unregistered rather than keeping its old keys.
    m_registrar->ungrabAll();
    m_registered.clear();
    m_action = std::move(action);
    // A successful install is remembered; a failed one is tried again on the next call.
    if (!m_installed)
        m_installed = m_registrar->install();

    QList<HotKeyRegistrationResult> results;
    for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets()) {
        const CaptureShortcut shortcut = shortcuts.shortcut(target);
        // Without an installed registrar each target still gets a result, marked unavailable, so
        // the caller receives one result per target either way.
        if (!m_installed) {
            results.append({target, shortcut, false, HotKeyRegistrationResult::unavailableStatus, std::nullopt});
            continue;
        }
        results.append(registerShortcut(shortcut, target));
    }
    return results;
}

HotKeyRegistrationResult GlobalHotKeyManager::registerShortcut(const CaptureShortcut &shortcut,
                                                               ScreenshotShortcutTarget target)
{
    // Starts as a failure with neither status nor message; each failing branch below fills exactly
    // one of the two.
    HotKeyRegistrationResult result{target, shortcut, false, std::nullopt, std::nullopt};
    // Built up front because both a missing key code and the registrar's unsupportedKey outcome
    // report it.
    const QString unsupported = QStringLiteral("Velmorax cannot register ") + shortcut.displayText()
        + QStringLiteral(" because that key is not supported for system-wide shortcuts.");
    const std::optional<quint32> code = carbonKeyCode(shortcut);
    if (!code) {
        result.message = unsupported;
        return result;
    }
    // Without a modifier a grab would take the key away from every other
    // program; only function keys (Print among them) may stand alone.
    if (!shortcut.includesModifier() && !KeyCodes::isFunctionKey(*code)) {
        result.message = QStringLiteral("Velmorax cannot register ") + shortcut.displayText() + QStringLiteral(" for ")
            + title(target).toLower()
            + QStringLiteral(" without a modifier key. Use a shortcut with at least one modifier key.");
        return result;
    }
    const HotKeyCombination combination{*code, shortcut.command, shortcut.shift, shortcut.option, shortcut.control};
    // The grab is keyed by the target's id, which is the value pressed later reports to
    // handlePress.
    const HotKeyRegistrar::GrabResult grab = m_registrar->grab(hotKeyID(target), combination);
    switch (grab.status) {
    case HotKeyRegistrar::GrabStatus::grabbed:
        result.success = true;
        // What a press of this combination records while diverted: the
        // keys pressed, so the key code the grab was made with.
        m_registered.insert(target, shortcut.normalizedForSystemHotKey());
        break;
    case HotKeyRegistrar::GrabStatus::alreadyUsed:
        result.statusCode = HotKeyRegistrationResult::alreadyUsedStatus;
        break;
    case HotKeyRegistrar::GrabStatus::unsupportedKey:
        result.message = unsupported;
        break;
    case HotKeyRegistrar::GrabStatus::refused:
        // A nonzero X error code from the registrar becomes the status unchanged, so
        // displayMessage can name it; zero falls back to refusedStatus.
        result.statusCode = grab.errorCode != 0 ? qint32(grab.errorCode) : HotKeyRegistrationResult::refusedStatus;
        break;
    }
    return result;
}

void GlobalHotKeyManager::handlePress(quint32 id)
{
    // Ids this manager never issued are ignored.
    const std::optional<ScreenshotShortcutTarget> target = targetForHotKeyID(id);
    if (!target)
        return;
    // The press arrives inside the platform's event handling: run the action
    // on the next turn of the main loop, with the action current by then.
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<GlobalHotKeyManager>(this), target = *target] {
            // Drops the call when the manager was destroyed between the press and the queued run.
            if (!guard)
                return;
            // Only targets grabbed in the current round are offered to the diversion; deliver
            // returns true when a receiver took the press, and then the action is skipped.
            if (guard->m_diversion && guard->m_registered.contains(target)
                && guard->m_diversion->deliver(guard->m_registered.value(target)))
                return;
            // Until an action has been given, presses do nothing.
            if (guard->m_action)
                guard->m_action(target);
        },
        Qt::QueuedConnection);
}
