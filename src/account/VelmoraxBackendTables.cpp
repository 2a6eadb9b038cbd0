/*
 * Carries out the preset and preferences operations on the signed-in user's table rows. Each
 * operation first gets a session from ensureSession, then sends one request through
 * sendJSONRequest with a reply bound taken from m_replyLimits. It decodes the returned rows
 * strictly, publishes the outcome through setPresets, setStatus or the preference id setters, and
 * only then calls its completion. Preference saves go through a queue with a running flag, so each
 * upsert is sent only after the previous one has finished. The default and per-shortcut presets
 * are found by matching stored ids against the loaded preset list.
 */
#include "account/VelmoraxBackend.h"

#include "account/AccountJson.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <algorithm>

// The signed-in user's rows: presets and preferences.

namespace {

// Table paths are relative to the account server; each operation adds its own query, such as the
// id filter, select or on_conflict.
const QString presetsTablePath = QStringLiteral("/rest/v1/velmorax_presets");
const QString preferencesTablePath = QStringLiteral("/rest/v1/velmorax_user_preferences");

// Only these two targets take no preset; setShortcutPreset returns at once for them, sending
// nothing and setting no status.
bool hasCaptureMode(ScreenshotShortcutTarget target)
{
    return target != ScreenshotShortcutTarget::launcher && target != ScreenshotShortcutTarget::captureHistory;
}

} // namespace

// MARK: - Cloud presets

QString VelmoraxBackend::presetPath(const QString &id)
{
    // The id is a value in the query: percent-encoded, so that "&" or "#" in
    // it cannot add a parameter or cut the query short.
    return presetsTablePath + QStringLiteral("?id=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(id))
        + QStringLiteral("&select=*");
}

// Every element must decode or the whole list fails, and no partial list is returned. For example,
// in a three-element array whose element 1 does not decode, the error names the path "[1]" and
// nothing is kept.
BackendResult<QList<VelmoraxCloudPreset>> VelmoraxBackend::decodePresets(const BytesResult &reply)
{
    using Result = BackendResult<QList<VelmoraxCloudPreset>>;
    if (!reply.ok())
        return Result::failure(reply.error);
    QString error;
    const auto array = AccountJson::parseArray(*reply.value, &error);
    if (!array)
        return Result::failure(error);
    QList<VelmoraxCloudPreset> presets;
    for (qsizetype i = 0; i < array->size(); ++i) {
        const auto preset = VelmoraxCloudPreset::fromJson(array->at(i), &error, QStringLiteral("[%1]").arg(i));
        if (!preset)
            return Result::failure(error);
        presets.append(*preset);
    }
    return Result::success(presets);
}

// With no session the list is emptied and no status is set. A failed load keeps the current list
// and only sets the status.
void VelmoraxBackend::loadPresets(Done done)
{
    ensureSession([this, done](std::optional<VelmoraxAuthSession> session) {
        if (!session) {
            setPresets({});
            if (done)
                done();
            return;
        }
        // The list is ordered newest-updated first; savePreset and updatePreset prepend new rows
        // to match that order. The reply may be as large as listBytes.
        sendJSONRequest(presetsTablePath + QStringLiteral("?select=*&order=updated_at.desc"), "GET", std::nullopt,
                        std::nullopt, m_replyLimits.listBytes, [this, done](BytesResult reply) {
                            const auto presets = decodePresets(reply);
                            if (presets.ok())
                                setPresets(*presets.value);
                            else
                                setStatus(QStringLiteral("Could not load presets: ") + presets.error);
                            if (done)
                                done();
                        });
    });
}

// The reply to the insert is read as a preset array. If it is empty, the list stays as it was and
// no status is set, but done still runs.
void VelmoraxBackend::savePreset(const QString &name, const EditorPresetSettings &settings, Done done)
{
    ensureSession([this, name, settings, done](std::optional<VelmoraxAuthSession> session) {
        if (!session) {
            setStatus(QStringLiteral("Sign in to save presets."));
            if (done)
                done();
            return;
        }
        // user_id is taken from the session that ensureSession returned, not from the form, so the
        // row is always written for the signed-in user.
        StrictJson::OrderedJsonObject body;
        body.insert(QStringLiteral("user_id"), session->user.id);
        body.insert(QStringLiteral("name"), name);
        body.insert(QStringLiteral("settings"), settings.toOrderedJson());
        // return=representation makes the server send back the inserted row, so its id and
        // timestamps come from the server rather than being guessed locally.
        sendJSONRequest(presetsTablePath + QStringLiteral("?select=*"), "POST", body,
                        QByteArrayLiteral("return=representation"), m_replyLimits.rowBytes,
                        [this, done](BytesResult reply) {
                            const auto rows = decodePresets(reply);
                            if (!rows.ok()) {
                                setStatus(QStringLiteral("Could not save preset: ") + rows.error);
                            } else if (!rows.value->isEmpty()) {
                                const VelmoraxCloudPreset row = rows.value->first();
                                QList<VelmoraxCloudPreset> presets = m_presets;
                                presets.prepend(row);
                                setPresets(presets);
                                setStatus(QStringLiteral("Saved preset ") + row.name + QLatin1Char('.'));
                            }
                            if (done)
                                done();
                        });
    });
}

// The filter matches at most the one id, and return=representation sends back the patched rows. An
// empty array means no row matched, for example an id that is not in the table.
void VelmoraxBackend::patchPreset(const QString &id, const StrictJson::OrderedJsonObject &body,
                                  std::function<void(BackendResult<QList<VelmoraxCloudPreset>>)> done)
{
    sendJSONRequest(presetPath(id), "PATCH", body, QByteArrayLiteral("return=representation"),
                    m_replyLimits.rowBytes, [done](BytesResult reply) { done(decodePresets(reply)); });
}

// Only the settings key is sent, so the name and other columns on the server stay untouched.
void VelmoraxBackend::updatePreset(const VelmoraxCloudPreset &preset, const EditorPresetSettings &settings, Done done)
{
    ensureSession([this, preset, settings, done](std::optional<VelmoraxAuthSession> session) {
        if (!session) {
            setStatus(QStringLiteral("Sign in to update presets."));
            if (done)
                done();
            return;
        }
        StrictJson::OrderedJsonObject body;
        body.insert(QStringLiteral("settings"), settings.toOrderedJson());
        patchPreset(preset.id, body, [this, done](BackendResult<QList<VelmoraxCloudPreset>> rows) {
            if (!rows.ok()) {
                setStatus(QStringLiteral("Could not update preset: ") + rows.error);
            } else if (rows.value->isEmpty()) {
                setStatus(QStringLiteral("Preset update finished, but Velmorax could not reload it."));
            } else {
                const VelmoraxCloudPreset row = rows.value->first();
                QList<VelmoraxCloudPreset> presets = m_presets;
                // The returned row replaces the local entry with the same id. If the local list
                // does not hold it yet, the row is prepended.
                const auto found = std::find_if(presets.begin(), presets.end(),
                                                [&row](const VelmoraxCloudPreset &p) { return p.id == row.id; });
                if (found != presets.end())
                    *found = row;
                else
                    presets.prepend(row);
                setPresets(presets);
                setStatus(QStringLiteral("Updated preset ") + row.name + QLatin1Char('.'));
            }
            if (done)
                done();
        });
    });
}

// Unlike the other preset operations, this one calls patchPreset directly, without ensureSession.
// On success the returned row is ignored, and the whole list is reloaded with done passed on, so
// done runs only after that reload.
void VelmoraxBackend::markPresetUsed(const VelmoraxCloudPreset &preset, Done done)
{
    StrictJson::OrderedJsonObject body;
    // The stamp is sent in UTC ISO format, whatever the local time zone of now() is.
    body.insert(QStringLiteral("last_used_at"), now().toUTC().toString(Qt::ISODate));
    patchPreset(preset.id, body, [this, done](BackendResult<QList<VelmoraxCloudPreset>> rows) {
        if (!rows.ok()) {
            setStatus(QStringLiteral("Preset applied locally; sync update failed."));
            if (done)
                done();
            return;
        }
        loadPresets(done);
    });
}

// MARK: - Preferences

void VelmoraxBackend::loadPreferences(std::function<void(VelmoraxPreferencesLoad)> done)
{
    using Outcome = VelmoraxPreferencesLoad::Outcome;
    // There are four outcomes. noSession leaves the local ids untouched. failed sets the status
    // and keeps the ids. noRow clears both ids. loaded publishes the first row's ids and hands
    // back the decoded preferences.
    ensureSession([this, done](std::optional<VelmoraxAuthSession> session) {
        if (!session)
            return done({Outcome::noSession, std::nullopt});
        sendJSONRequest(preferencesTablePath + QStringLiteral("?select=settings&limit=1"), "GET", std::nullopt,
                        std::nullopt, m_replyLimits.rowBytes, [this, done](BytesResult reply) {
                            QString error = reply.error;
                            std::optional<QJsonArray> rows;
                            if (reply.ok())
                                rows = AccountJson::parseArray(*reply.value, &error);
                            std::optional<VelmoraxUserPreferences> preferences;
                            bool decoded = rows.has_value();
                            // Every returned row is checked, even though limit=1 asks for one, so
                            // a malformed reply fails as a whole instead of being partly used.
                            for (qsizetype i = 0; decoded && i < rows->size(); ++i) {
                                const QString path = QStringLiteral("[%1]").arg(i);
                                if (!rows->at(i).isObject()) {
                                    error = AccountJson::failure(path, QStringLiteral("an object"));
                                    decoded = false;
                                    break;
                                }
                                const QJsonObject row = rows->at(i).toObject();
                                // A row that has no settings key is reported at the path
                                // "[i].settings" as needing an object.
                                if (!StrictJson::isPresent(row, QStringLiteral("settings"))) {
                                    error = AccountJson::failure(AccountJson::joinPath(path, QStringLiteral("settings")),
                                                                 QStringLiteral("an object"));
                                    decoded = false;
                                    break;
                                }
                                auto value = VelmoraxUserPreferences::fromJson(
                                    row.value(QStringLiteral("settings")), &error,
                                    AccountJson::joinPath(path, QStringLiteral("settings")));
                                if (!value) {
                                    decoded = false;
                                    break;
                                }
                                // Only the first row's preferences are kept; any later rows are
                                // only validated.
                                if (i == 0)
                                    preferences = value;
                            }
                            if (!decoded) {
                                setStatus(QStringLiteral("Could not load shortcut preferences: ") + error);
                                return done({Outcome::failed, std::nullopt});
                            }
                            // Both ids are set before done runs, so a listener sees them in place.
                            // When no row came back, both fall back to empty values.
                            setDefaultPresetIDValue(preferences ? preferences->defaultPresetID : std::nullopt);
                            setShortcutPresetIDsValue(preferences && preferences->shortcutPresetIDs
                                                          ? *preferences->shortcutPresetIDs
                                                          : VelmoraxShortcutPresetAssignments());
                            if (!preferences)
                                return done({Outcome::noRow, std::nullopt});
                            done({Outcome::loaded, preferences});
                        });
    });
}

// The snapshot is captured now, but the preset ids in the row are read in sendPreferences, when
// this save's turn comes. The closure runs only from the queue that the backend owns, so self is
// still valid when it starts.
void VelmoraxBackend::savePreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> done)
{
    QPointer<VelmoraxBackend> self(this);
    m_pendingPreferenceSaves.append([self, shortcuts, done] {
        self->sendPreferences(shortcuts, [self, done](bool accepted) {
            // The next save starts once this one's outcome is published.
            if (done)
                done(accepted);
            // self is null once the backend has been destroyed while the request was pending, and
            // then there is no queue left to advance.
            if (self) {
                self->m_preferenceSaveRunning = false;
                self->startNextPreferenceSave();
            }
        });
    });
    // When no save is running, this call sends the new save right away, before savePreferences
    // returns.
    startNextPreferenceSave();
}

void VelmoraxBackend::startNextPreferenceSave()
{
    if (m_preferenceSaveRunning || m_pendingPreferenceSaves.isEmpty())
        return;
    // The flag is set before next runs. If the save finishes inside next, for example with no
    // session, its completion clears the flag and starts the following save, and no second save
    // can start alongside it.
    m_preferenceSaveRunning = true;
    // The closure is taken out of the list before it is called, so saves queued from inside it are
    // appended safely and kept in order.
    const std::function<void()> next = m_pendingPreferenceSaves.takeFirst();
    next();
}

void VelmoraxBackend::sendPreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> finish)
{
    ensureSession([this, shortcuts, finish](std::optional<VelmoraxAuthSession> session) {
        // With no session the save reports false without setting a status.
        if (!session)
            return finish(false);
        // The row uses the local default and shortcut ids as they stand now, including changes
        // made after this save was queued.
        const VelmoraxUserPreferences preferences{shortcuts, m_defaultPresetID, m_shortcutPresetIDs};
        StrictJson::OrderedJsonObject body;
        body.insert(QStringLiteral("user_id"), session->user.id);
        body.insert(QStringLiteral("settings"), preferences.toJson());
        // on_conflict=user_id with merge-duplicates turns the POST into an upsert of the user's
        // one row, replacing its whole settings value.
        sendJSONRequest(preferencesTablePath + QStringLiteral("?on_conflict=user_id"), "POST", body,
                        QByteArrayLiteral("resolution=merge-duplicates,return=representation"),
                        m_replyLimits.rowBytes, [this, finish](BytesResult reply) {
                            QString error = reply.error;
                            std::optional<QJsonArray> rows;
                            if (reply.ok())
                                rows = AccountJson::parseArray(*reply.value, &error);
                            bool decoded = rows.has_value();
                            for (qsizetype i = 0; decoded && i < rows->size(); ++i) {
                                const QString path = QStringLiteral("[%1]").arg(i);
                                const QJsonObject row = rows->at(i).toObject();
                                QString userID;
                                // Each returned row must be an object with a string user_id and
                                // settings that decode. The decoded value is only checked, never
                                // stored.
                                decoded = rows->at(i).isObject()
                                    && AccountJson::requiredString(row, QStringLiteral("user_id"), path, &userID, &error)
                                    && StrictJson::isPresent(row, QStringLiteral("settings"))
                                    && VelmoraxUserPreferences::fromJson(row.value(QStringLiteral("settings")), &error,
                                                                         AccountJson::joinPath(path, QStringLiteral("settings")));
                                // A check that fails without writing an error, such as a
                                // non-object row or missing settings, leaves error equal to
                                // reply.error, which is empty for a successful reply. A generic
                                // error is then given instead, for example "[0]" needing a
                                // preferences row.
                                if (!decoded && error == reply.error)
                                    error = AccountJson::failure(path, QStringLiteral("a preferences row"));
                            }
                            if (!decoded) {
                                setStatus(QStringLiteral("Could not sync shortcuts: ") + error);
                                return finish(false);
                            }
                            finish(true);
                        });
    });
}

void VelmoraxBackend::setDefaultPreset(const std::optional<VelmoraxCloudPreset> &preset,
                                       const VelmoraxShortcutSnapshot &shortcuts, Done done)
{
    // The local id changes before the save and is not put back if the save fails. The status is
    // set only when the server accepts the save.
    setDefaultPresetIDValue(preset ? std::optional<QString>(preset->id) : std::nullopt);
    savePreferences(shortcuts, [this, preset, done](bool accepted) {
        if (accepted) {
            setStatus(preset ? preset->name + QStringLiteral(" is now the default preset.")
                             : QStringLiteral("Default preset cleared."));
        }
        if (done)
            done();
    });
}

void VelmoraxBackend::setShortcutPreset(const std::optional<VelmoraxCloudPreset> &preset,
                                        ScreenshotShortcutTarget target, const VelmoraxShortcutSnapshot &shortcuts,
                                        Done done)
{
    if (!hasCaptureMode(target)) {
        if (done)
            done();
        return;
    }
    // A copy of the assignments is changed and then published in full, so listeners get one change
    // signal covering the whole new set.
    VelmoraxShortcutPresetAssignments assignments = m_shortcutPresetIDs;
    assignments.setPresetID(preset ? std::optional<QString>(preset->id) : std::nullopt, target);
    setShortcutPresetIDsValue(assignments);
    savePreferences(shortcuts, [this, preset, target, done](bool accepted) {
        if (accepted) {
            setStatus(preset ? title(target) + QStringLiteral(" now uses ") + preset->name + QLatin1Char('.')
                             : title(target) + QStringLiteral(" now uses the default preset."));
        }
        if (done)
            done();
    });
}

// An id with no match in the loaded list, because the preset was deleted or the list is not loaded
// yet, yields no preset.
std::optional<VelmoraxCloudPreset> VelmoraxBackend::defaultPreset() const
{
    if (!m_defaultPresetID)
        return std::nullopt;
    for (const VelmoraxCloudPreset &preset : m_presets) {
        if (preset.id == *m_defaultPresetID)
            return preset;
    }
    return std::nullopt;
}

// The lookup works like defaultPreset, but uses the id assigned to the given target.
std::optional<VelmoraxCloudPreset> VelmoraxBackend::shortcutPreset(ScreenshotShortcutTarget target) const
{
    const auto id = m_shortcutPresetIDs.presetID(target);
    if (!id)
        return std::nullopt;
    for (const VelmoraxCloudPreset &preset : m_presets) {
        if (preset.id == *id)
            return preset;
    }
    return std::nullopt;
}

// The same fallback label is used when the target has no assignment and when its assigned preset
// is not in the loaded list.
QString VelmoraxBackend::presetLabel(ScreenshotShortcutTarget target) const
{
    if (const auto preset = shortcutPreset(target))
        return preset->name;
    return QStringLiteral("Default preset");
}
