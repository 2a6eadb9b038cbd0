/*
 * Keeps the seven current shortcuts in memory, persisted as one encoded value under the current
 * storage key, and owns the notice line the shortcuts pane shows. load takes the newest stored
 * layout that decodes and normalizes each shortcut; it writes back in the current layout when a
 * migration or normalization changed anything. Every assignment saves the whole set. Operations
 * that assign wrap their work in beginAssigning and finishAssigning. As a result, a registration
 * failure reported through applyRegistrationResults while the operation runs keeps its notice
 * instead of being replaced by the operation's success text.
 */
#include "shortcuts/ShortcutSettings.h"

#include "shortcuts/StoredShortcuts.h"

#include <QSettings>

namespace {

// Must match the start of the message applyRegistrationResults builds, because finishAssigning and
// the all-clear check detect a standing failure notice by this prefix.
const QString kRegistrationIssuePrefix = QStringLiteral("System-wide shortcut issue");

VelmoraxShortcutSnapshot defaultShortcuts()
{
    return VelmoraxShortcutSnapshot{CaptureShortcut::defaultArea(),       CaptureShortcut::defaultApp(),
                                    CaptureShortcut::defaultWindow(),     CaptureShortcut::defaultFullScreen(),
                                    CaptureShortcut::defaultTimer(),      CaptureShortcut::defaultLauncher(),
                                    CaptureShortcut::defaultCaptureHistory()};
}

CaptureShortcut normalized(const CaptureShortcut &shortcut)
{
    return shortcut.normalizedForSystemHotKey();
}

} // namespace

// Starting from the defaults means a target that no stored layout provides keeps its default after
// load.
ShortcutSettings::ShortcutSettings(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_shortcuts(defaultShortcuts())
{
    load();
}

void ShortcutSettings::load()
{
    using namespace ShortcutStorageKeys;
    VelmoraxShortcutSnapshot &s = m_shortcuts;
    // The current layout wins; older keys are read only when it is missing or fails to decode.
    if (const auto v7 = StoredShortcuts::decode(m_settings->value(storageKey))) {
        s = {normalized(v7->area),  normalized(v7->app),      normalized(v7->window),        normalized(v7->fullscreen),
             normalized(v7->timer), normalized(v7->launcher), normalized(v7->captureHistory)};
        // Writes back only when normalization changed a member, so an already normalized store is
        // read without a write.
        const bool unchanged = s.area == v7->area && s.app == v7->app && s.window == v7->window
            && s.fullscreen == v7->fullscreen && s.timer == v7->timer && s.launcher == v7->launcher
            && s.captureHistory == v7->captureHistory;
        if (!unchanged)
            save();
        return;
    }
    // The v6 layout's clipboardHistory member fills captureHistory.
    if (const auto v6 = V6StoredShortcuts::decode(m_settings->value(v6StorageKey))) {
        s = {normalized(v6->area),  normalized(v6->app),      normalized(v6->window),          normalized(v6->fullscreen),
             normalized(v6->timer), normalized(v6->launcher), normalized(v6->clipboardHistory)};
    } else if (const auto v5 = V5StoredShortcuts::decode(m_settings->value(v5StorageKey))) {
        // Older layouts lack some targets and those keep their defaults: v5 has no capture
        // history, v4 also has no timer, v3 also has no app, and the legacy layout holds only area
        // and full screen.
        s.area = normalized(v5->area);
        s.app = normalized(v5->app);
        s.window = normalized(v5->window);
        s.fullscreen = normalized(v5->fullscreen);
        s.timer = normalized(v5->timer);
        s.launcher = normalized(v5->launcher);
    } else if (const auto v4 = V4StoredShortcuts::decode(m_settings->value(v4StorageKey))) {
        s.area = normalized(v4->area);
        s.app = normalized(v4->app);
        s.window = normalized(v4->window);
        s.fullscreen = normalized(v4->fullscreen);
        s.launcher = normalized(v4->launcher);
    } else if (const auto v3 = V3StoredShortcuts::decode(m_settings->value(v3StorageKey))) {
        s.area = normalized(v3->area);
        s.window = normalized(v3->window);
        s.fullscreen = normalized(v3->fullscreen);
        s.launcher = normalized(v3->launcher);
    } else if (const auto v2 = LegacyStoredShortcuts::decode(m_settings->value(legacyStorageKey))) {
        s.area = normalized(v2->area);
        s.fullscreen = normalized(v2->fullscreen);
    } else {
        // First start: the defaults, and nothing written until a change.
        return;
    }
    // A migrated layout is saved once in the current layout, so later starts take the first
    // branch; the older keys are left as they are.
    save();
}

void ShortcutSettings::save()
{
    const VelmoraxShortcutSnapshot &s = m_shortcuts;
    const QByteArray bytes =
        StoredShortcuts{s.area, s.app, s.window, s.fullscreen, s.timer, s.launcher, s.captureHistory}.encode();
    // An empty encoding is not written, so whatever was stored before stays.
    if (bytes.isEmpty())
        return;
    m_settings->setValue(ShortcutStorageKeys::storageKey, bytes);
}

CaptureShortcut ShortcutSettings::shortcut(ScreenshotShortcutTarget target) const
{
    return m_shortcuts.shortcut(target);
}

void ShortcutSettings::setNotice(const QString &notice)
{
    // Both signals are emitted even when the text is unchanged.
    m_notice = notice;
    emit noticeChanged(m_notice);
    emit changed();
}

void ShortcutSettings::assign(ScreenshotShortcutTarget target, const CaptureShortcut &shortcut)
{
    m_shortcuts.shortcut(target) = shortcut;
    emit shortcutChanged(target);
    emit changed();
    save();
}

void ShortcutSettings::beginAssigning()
{
    m_assigning = true;
    m_registrationFailedWhileAssigning = false;
}

void ShortcutSettings::finishAssigning(const QString &notice)
{
    m_assigning = false;
    // Keeps a failure notice set during this operation and drops the success text; when the last
    // round during the operation succeeded, the flag is false and the success text is shown.
    if (m_registrationFailedWhileAssigning && m_notice.startsWith(kRegistrationIssuePrefix))
        return;
    setNotice(notice);
}

void ShortcutSettings::setShortcut(const CaptureShortcut &shortcut, ScreenshotShortcutTarget target)
{
    // A combination counts as taken when another target would grab the same
    // key with the same modifiers, however its key text was stored ("V" and
    // "v", "$" and "4", with or without a key code).
    for (ScreenshotShortcutTarget other : allScreenshotShortcutTargets()) {
        // Compares combinations rather than stored text, and skips the target itself, so assigning
        // a target the keys it already has passes the check.
        if (other != target && m_shortcuts.shortcut(other).hasSameCombination(shortcut)) {
            // On a conflict nothing is assigned and beginAssigning never runs, so the notice is
            // the only change.
            setNotice(QStringLiteral("That shortcut is already used for ") + title(other).toLower()
                      + QLatin1Char('.'));
            return;
        }
    }
    beginAssigning();
    assign(target, shortcut);
    finishAssigning(title(target) + QStringLiteral(" uses ") + shortcut.displayText() + QLatin1Char('.'));
}

void ShortcutSettings::resetDefaults()
{
    const VelmoraxShortcutSnapshot defaults = defaultShortcuts();
    beginAssigning();
    // Each assignment emits and saves on its own, so a reset produces seven shortcutChanged
    // signals and seven saves.
    for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets())
        assign(target, defaults.shortcut(target));
    finishAssigning(QStringLiteral("Shortcuts reset."));
}

VelmoraxShortcutSnapshot ShortcutSettings::snapshot() const
{
    return m_shortcuts;
}

void ShortcutSettings::applySnapshot(const VelmoraxShortcutSnapshot &snapshot)
{
    beginAssigning();
    for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets())
        assign(target, snapshot.shortcut(target).normalizedForSystemHotKey());
    finishAssigning(QStringLiteral("Synced shortcuts from your account."));
}

std::optional<QString> ShortcutSettings::applyRegistrationResults(const QList<HotKeyRegistrationResult> &results)
{
    QStringList messages;
    for (const HotKeyRegistrationResult &result : results) {
        if (!result.success)
            messages.append(result.displayMessage());
    }
    // The flag is only tracked during an assigning operation, and each round overwrites it, so the
    // latest round decides what finishAssigning does.
    if (m_assigning)
        m_registrationFailedWhileAssigning = !messages.isEmpty();
    if (!messages.isEmpty()) {
        // Failure texts are joined with single spaces after the prefix; two failures give
        // "System-wide shortcut issue: " followed by both messages.
        const QString message = QStringLiteral("System-wide shortcut issue: ") + messages.join(QLatin1Char(' '));
        setNotice(message);
        return message;
    }
    // A clean round replaces a standing failure notice with the all-clear; any other notice is
    // left alone and nothing is returned.
    if (m_notice.startsWith(kRegistrationIssuePrefix)) {
        const QString message = QStringLiteral("System-wide shortcuts are active.");
        setNotice(message);
        return message;
    }
    return std::nullopt;
}
