#pragma once

#include "account/VelmoraxAuthSession.h"
#include "account/VelmoraxBackendError.h"
#include "account/VelmoraxCloudPreset.h"
#include "account/VelmoraxPreferencesLoad.h"
#include "account/VelmoraxSessionStorage.h"
#include "account/VelmoraxShortcutPresetAssignments.h"
#include "account/VelmoraxUserPreferences.h"
#include "model/EditorPresetSettings.h"
#include "model/StrictJson.h"
#include "shortcuts/ScreenshotShortcutTarget.h"
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class BundleInfo;
class Clock;
class EditorPresenter;
class Environment;
class Keychain;
class QNetworkAccessManager;
class QSettings;

// The account client: the signed-in session, the account's presets and
// preference ids, the sign-in form, a status line and a busy flag, and the
// request pipeline every account operation goes through. Lives on the GUI
// thread. Operations never fail towards the caller: each outcome is a status
// text, and the completion given to an operation runs once that text and the
// published state show the outcome.
class VelmoraxBackend : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        const BundleInfo *info = nullptr;       // Info.json (the Info keys and built-in values)
        const Environment *environment = nullptr;
        Keychain *keychain = nullptr;           // the session item
        QSettings *defaults = nullptr;          // only for the legacy session copy
        const Clock *clock = nullptr;           // the system clock when null
        EditorPresenter *editorPresenter = nullptr;
    };

    using Done = std::function<void()>;

    // Restores the stored session (keychain item, else the legacy copy, which
    // is moved into the keychain), as soon as the keychain answers; a session
    // stored or ended before that answer wins over it. Sends nothing.
    explicit VelmoraxBackend(Dependencies dependencies, QObject *parent = nullptr);
    ~VelmoraxBackend() override;

    static const QString sessionStorageKey; // "Velmorax.supabase-session.v1"
    // Added to the status when the keyring did not keep a new session (no
    // answer within its time limit, or the item refused).
    static QString keychainNotKeptNote();

    const std::optional<VelmoraxAuthSession> &session() const { return m_session; }
    const QList<VelmoraxCloudPreset> &presets() const { return m_presets; }
    const std::optional<QString> &defaultPresetID() const { return m_defaultPresetID; }
    const VelmoraxShortcutPresetAssignments &shortcutPresetIDs() const { return m_shortcutPresetIDs; }
    QString authEmail() const { return m_authEmail; }
    QString authPassword() const { return m_authPassword; }
    QString status() const { return m_status; }
    bool isBusy() const { return m_isBusy; }

    void setAuthEmail(const QString &email);
    void setAuthPassword(const QString &password);

    bool isConfigured() const;
    bool isSignedIn() const { return m_session.has_value(); }
    // The user's e-mail, or "Not signed in".
    QString accountLabel() const;

    // Sign-up, sign-in, sign-out and the sign-in request.
    void signUp(Done done = {});
    void signIn(Done done = {});
    void signOut(Done done = {});
    void requestSignIn();

    // Cloud presets.
    void loadPresets(Done done = {});
    void savePreset(const QString &name, const EditorPresetSettings &settings, Done done = {});
    void updatePreset(const VelmoraxCloudPreset &preset, const EditorPresetSettings &settings, Done done = {});
    void markPresetUsed(const VelmoraxCloudPreset &preset, Done done = {});

    // Preferences and preset assignments.
    void loadPreferences(std::function<void(VelmoraxPreferencesLoad)> done);
    // Saves go to the server one at a time, in the order they were asked
    // for: each is a whole-row upsert, so two sent at once could land
    // reversed and leave the older row on the server. A save builds its row
    // from the assignments current when its turn comes.
    void savePreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> done = {});
    void setDefaultPreset(const std::optional<VelmoraxCloudPreset> &preset, const VelmoraxShortcutSnapshot &shortcuts,
                          Done done = {});
    void setShortcutPreset(const std::optional<VelmoraxCloudPreset> &preset, ScreenshotShortcutTarget target,
                           const VelmoraxShortcutSnapshot &shortcuts, Done done = {});
    std::optional<VelmoraxCloudPreset> defaultPreset() const;
    std::optional<VelmoraxCloudPreset> shortcutPreset(ScreenshotShortcutTarget target) const;
    QString presetLabel(ScreenshotShortcutTarget target) const;

    // How long a request may go without anything moving (no byte sent or
    // received): 60 seconds unless a test shortens it. A request that goes
    // quiet for that long, before its answer or in the middle of it, fails
    // its operation with requestTimedOutText().
    void setRequestTimeout(int milliseconds) { m_requestTimeout = milliseconds; }
    static QString requestTimedOutText(std::chrono::milliseconds timeout);

    // The most an answer may bring, by what it holds, and the rate floor
    // every answer is read under (BoundedReply). An answer past its bound,
    // or one that trickles in under the floor, fails its operation with
    // replyTooLargeText() or replyTooSlowText().
    struct ReplyLimits
    {
        // A session or a user: a token, and metadata the account server
        // keeps to 16 KiB.
        qint64 authBytes = 1024 * 1024;
        // One preset or preferences row: settings of at most 256 KiB on the
        // account server.
        qint64 rowBytes = 4 * 1024 * 1024;
        // The preset list: the account server keeps up to 500 presets of
        // 256 KiB settings each, about 126 MiB as JSON.
        qint64 listBytes = 192 * 1024 * 1024;
        // A minute that brings some bytes but fewer than 60 KB ends the
        // answer (one without any is the request time-out's).
        qint64 minimumBytes = 60 * 1024;
        std::chrono::milliseconds window = std::chrono::seconds(60);
    };
    void setReplyLimits(const ReplyLimits &limits) { m_replyLimits = limits; }
    const ReplyLimits &replyLimits() const { return m_replyLimits; }
    static QString replyTooLargeText(qint64 maxBytes);
    static QString replyTooSlowText(qint64 minimumBytes, std::chrono::milliseconds window);
    // A request whose connection failed (refused, closed before the answer
    // was whole, no network): what happened, in the program's words, with
    // the network layer's text only as the detail of a failure they do not
    // cover. Operations show it behind their own prefix; sign-in and
    // sign-up behind signInFailedPrefix and signUpFailedPrefix.
    static QString connectionFailedText(QNetworkReply::NetworkError error, const QString &networkText);
    static inline const QString signInFailedPrefix = QStringLiteral("Could not sign in: ");
    static inline const QString signUpFailedPrefix = QStringLiteral("Could not create the account: ");

signals:
    // Emitted on every assignment, also of an equal value. A listener that
    // reloads the account state on a new session should connect with
    // Qt::QueuedConnection: the reload is a task of its own, after the
    // operation that stored the session has set its status.
    void sessionChanged();
    void presetsChanged();
    void defaultPresetIDChanged();
    void shortcutPresetIDsChanged();
    void authEmailChanged();
    void authPasswordChanged();
    void statusChanged();
    void isBusyChanged();

private:
    struct AuthResponse
    {
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        std::optional<double> expiresIn;
        std::optional<VelmoraxAuthUser> user;

        static std::optional<AuthResponse> fromJson(const QByteArray &bytes, QString *error);
        std::optional<VelmoraxAuthSession> session(const QDateTime &now) const;
    };

    using BytesResult = BackendResult<QByteArray>;
    using SessionCallback = std::function<void(std::optional<VelmoraxAuthSession>)>;

    QDateTime now() const;
    void restoreSession();
    void restoreLegacySession();
    void storeInKeychain(const QByteArray &bytes);
    BackendResult<QNetworkRequest> request(const QString &path, const std::optional<QString> &accessToken) const;
    void send(const QNetworkRequest &request, const QByteArray &method, const std::optional<QByteArray> &body,
              qint64 maxReplyBytes, std::function<void(BytesResult)> done);
    void sendAuthRequest(const QString &path, const QByteArray &body,
                         std::function<void(BackendResult<AuthResponse>)> done);
    void ensureSession(SessionCallback done);
    void sendJSONRequest(const QString &path, const QByteArray &method,
                         const std::optional<StrictJson::OrderedJsonObject> &body,
                         const std::optional<QByteArray> &prefer, qint64 maxReplyBytes,
                         std::function<void(BytesResult)> done);
    void save(const VelmoraxAuthSession &session);
    // failurePrefix goes before the text of a request that got no whole
    // answer, which says only what became of the connection.
    void performAuthAction(const QString &path, const QString &failurePrefix,
                           std::function<void(AuthResponse, Done)> onReply, Done done);
    void patchPreset(const QString &id, const StrictJson::OrderedJsonObject &body,
                     std::function<void(BackendResult<QList<VelmoraxCloudPreset>>)> done);

    void setSession(const std::optional<VelmoraxAuthSession> &session);
    void setPresets(const QList<VelmoraxCloudPreset> &presets);
    void setDefaultPresetIDValue(const std::optional<QString> &id);
    void setShortcutPresetIDsValue(const VelmoraxShortcutPresetAssignments &assignments);
    void setStatus(const QString &status);
    void setBusy(bool busy);
    void wipePassword();

    static BackendResult<QList<VelmoraxCloudPreset>> decodePresets(const BytesResult &reply);
    static QString presetPath(const QString &id);

    Dependencies m_dependencies;
    VelmoraxSessionStorage m_sessionStorage;
    QNetworkAccessManager *m_network;
    int m_requestTimeout = 60000;
    ReplyLimits m_replyLimits;

    std::optional<VelmoraxAuthSession> m_session;
    // True once the stored session was read, or a newer one set or ended.
    bool m_sessionSettled = false;
    // Counts the session's stores in the keyring (and the removal that ends
    // them), to tell the latest one's outcome.
    quint64 m_keychainStores = 0;
    QList<VelmoraxCloudPreset> m_presets;
    std::optional<QString> m_defaultPresetID;
    VelmoraxShortcutPresetAssignments m_shortcutPresetIDs;
    QString m_authEmail;
    QString m_authPassword;
    QString m_status;
    bool m_isBusy = false;

    // Callers waiting for the token refresh in flight (at most one runs).
    QList<SessionCallback> m_refreshWaiters;

    // Preference saves waiting for the one in flight to end.
    QList<std::function<void()>> m_pendingPreferenceSaves;
    bool m_preferenceSaveRunning = false;
    void sendPreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> finish);
    void startNextPreferenceSave();
};
