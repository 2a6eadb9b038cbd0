#include "account/VelmoraxBackend.h"

#include "account/AccountJson.h"
#include "account/VelmoraxSupabaseConfig.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/EditorPresenter.h"
#include "platform/Environment.h"
#include "platform/Keychain.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <algorithm>

const QString VelmoraxBackend::sessionStorageKey = QStringLiteral("Velmorax.supabase-session.v1");

namespace {

const QString presetsTablePath = QStringLiteral("/rest/v1/velmorax_presets");
const QString preferencesTablePath = QStringLiteral("/rest/v1/velmorax_user_preferences");

bool hasCaptureMode(ScreenshotShortcutTarget target)
{
    return target != ScreenshotShortcutTarget::launcher && target != ScreenshotShortcutTarget::captureHistory;
}

// The body of a refused request: "message", else "error_description", else
// "error", else a fixed text; nothing when the body is not such an object.
std::optional<QString> restErrorMessage(const QByteArray &body)
{
    const auto object = StrictJson::parseObject(body);
    if (!object)
        return std::nullopt;
    std::optional<QString> message;
    std::optional<QString> error;
    std::optional<QString> description;
    if (!AccountJson::optionalString(*object, QStringLiteral("message"), {}, &message, nullptr)
        || !AccountJson::optionalString(*object, QStringLiteral("error"), {}, &error, nullptr)
        || !AccountJson::optionalString(*object, QStringLiteral("error_description"), {}, &description, nullptr))
        return std::nullopt;
    if (message)
        return *message;
    if (description)
        return *description;
    if (error)
        return *error;
    return QStringLiteral("Supabase request failed.");
}

// Overwrites a buffer this code owns before letting it go.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        bytes.fill('\0');
    bytes.clear();
}

} // namespace

// MARK: - Authentication replies

std::optional<VelmoraxBackend::AuthResponse> VelmoraxBackend::AuthResponse::fromJson(const QByteArray &bytes,
                                                                                     QString *error)
{
    const auto object = AccountJson::parseObject(bytes, error);
    if (!object)
        return std::nullopt;
    AuthResponse response;
    if (!AccountJson::optionalString(*object, QStringLiteral("access_token"), {}, &response.accessToken, error)
        || !AccountJson::optionalString(*object, QStringLiteral("refresh_token"), {}, &response.refreshToken, error)
        || !AccountJson::optionalNumber(*object, QStringLiteral("expires_in"), {}, &response.expiresIn, error))
        return std::nullopt;
    if (StrictJson::isPresent(*object, QStringLiteral("user"))) {
        response.user = VelmoraxAuthUser::fromJson(object->value(QStringLiteral("user")), error, QStringLiteral("user"));
        if (!response.user)
            return std::nullopt;
    }
    return response;
}

std::optional<VelmoraxAuthSession> VelmoraxBackend::AuthResponse::session(const QDateTime &now) const
{
    if (!accessToken || !user)
        return std::nullopt;
    VelmoraxAuthSession session{*accessToken, refreshToken, std::nullopt, *user};
    if (expiresIn) {
        // A lifetime beyond ±10^9 s (about 30 years) is held at that bound.
        const double seconds = std::clamp(*expiresIn, -1e9, 1e9);
        session.expiresAt = now.addMSecs(static_cast<qint64>(seconds * 1000.0));
    }
    return session;
}

// MARK: - Object

VelmoraxBackend::VelmoraxBackend(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_dependencies(dependencies)
    , m_sessionStorage(*dependencies.keychain)
    , m_network(new QNetworkAccessManager(this))
{
    Q_ASSERT(m_dependencies.info && m_dependencies.environment && m_dependencies.keychain);
    restoreSession();
}

VelmoraxBackend::~VelmoraxBackend()
{
    wipePassword();
}

QDateTime VelmoraxBackend::now() const
{
    return (m_dependencies.clock ? m_dependencies.clock : &Clock::system())->nowUtc();
}

void VelmoraxBackend::restoreSession()
{
    // The keyring answers when it can (at once for most, later for one that
    // asks the user to unlock it). A session made or ended meanwhile wins.
    m_sessionSettled = false;
    m_sessionStorage.load(this, [this](const std::optional<QByteArray> &stored) {
        if (m_sessionSettled)
            return;
        m_sessionSettled = true;
        if (stored) {
            if (const auto session = VelmoraxAuthSession::fromJson(*stored)) {
                setSession(*session);
                return;
            }
        }
        restoreLegacySession();
    });
}

void VelmoraxBackend::restoreLegacySession()
{
    if (!m_dependencies.defaults)
        return;
    // Only a data value counts: text or any other type under the key is not
    // a stored session and is left where it is.
    const QVariant legacy = m_dependencies.defaults->value(sessionStorageKey);
    if (legacy.typeId() != QMetaType::QByteArray)
        return;
    const QByteArray bytes = legacy.toByteArray();
    if (const auto session = VelmoraxAuthSession::fromJson(bytes)) {
        setSession(*session);
        storeInKeychain(bytes);
        m_dependencies.defaults->remove(sessionStorageKey);
        m_dependencies.defaults->sync();
    }
}

void VelmoraxBackend::storeInKeychain(const QByteArray &bytes)
{
    m_sessionStorage.save(bytes, this, [this](bool inTime) {
        if (inTime)
            return;
        // The session stays in memory: signed in until the program quits.
        const QString note = keychainTimeoutNote();
        if (!m_status.contains(note))
            setStatus(m_status.isEmpty() ? note : m_status + QLatin1Char(' ') + note);
    });
}

QString VelmoraxBackend::keychainTimeoutNote()
{
    return QStringLiteral("The keyring did not answer in time: the session lasts until Velmorax quits.");
}

bool VelmoraxBackend::isConfigured() const
{
    return VelmoraxSupabaseConfig::isConfigured(*m_dependencies.info, *m_dependencies.environment);
}

QString VelmoraxBackend::accountLabel() const
{
    if (m_session && m_session->user.email)
        return *m_session->user.email;
    return QStringLiteral("Not signed in");
}

// MARK: - Published state

void VelmoraxBackend::setSession(const std::optional<VelmoraxAuthSession> &session)
{
    m_session = session;
    emit sessionChanged();
}

void VelmoraxBackend::setPresets(const QList<VelmoraxCloudPreset> &presets)
{
    m_presets = presets;
    emit presetsChanged();
}

void VelmoraxBackend::setDefaultPresetIDValue(const std::optional<QString> &id)
{
    m_defaultPresetID = id;
    emit defaultPresetIDChanged();
}

void VelmoraxBackend::setShortcutPresetIDsValue(const VelmoraxShortcutPresetAssignments &assignments)
{
    m_shortcutPresetIDs = assignments;
    emit shortcutPresetIDsChanged();
}

void VelmoraxBackend::setStatus(const QString &status)
{
    m_status = status;
    emit statusChanged();
}

void VelmoraxBackend::setBusy(bool busy)
{
    m_isBusy = busy;
    emit isBusyChanged();
}

void VelmoraxBackend::setAuthEmail(const QString &email)
{
    m_authEmail = email;
    emit authEmailChanged();
}

void VelmoraxBackend::setAuthPassword(const QString &password)
{
    wipePassword();
    m_authPassword = password;
    emit authPasswordChanged();
}

void VelmoraxBackend::wipePassword()
{
    if (!m_authPassword.isEmpty())
        m_authPassword.fill(QChar(u'\0'));
    m_authPassword.clear();
}

// MARK: - Request pipeline

BackendResult<QNetworkRequest> VelmoraxBackend::request(const QString &path,
                                                        const std::optional<QString> &accessToken) const
{
    using Result = BackendResult<QNetworkRequest>;
    if (!isConfigured())
        return Result::failure(QStringLiteral("Supabase publishable key is missing."));
    const QUrl base = VelmoraxSupabaseConfig::projectURL(*m_dependencies.info, *m_dependencies.environment);
    const QUrl reference(path);
    const QUrl url = base.resolved(reference);
    if (!VelmoraxSupabaseConfig::isAcceptableURL(base) || !reference.isValid() || !url.isValid())
        return Result::failure(QStringLiteral("Invalid Supabase URL."));
    QNetworkRequest request(url);
    request.setTransferTimeout(m_requestTimeout);
    request.setRawHeader("apikey",
                         VelmoraxSupabaseConfig::publishableKey(*m_dependencies.info, *m_dependencies.environment).toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (accessToken)
        request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
    return Result::success(request);
}

void VelmoraxBackend::send(const QNetworkRequest &request, const QByteArray &method,
                           const std::optional<QByteArray> &body, std::function<void(BytesResult)> done)
{
    QNetworkReply *reply = body ? m_network->sendCustomRequest(request, method, *body)
                                : m_network->sendCustomRequest(request, method);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // A failure of the connection itself (refused, reset, timed out,
        // cancelled) is a transport error even when a status line arrived;
        // any HTTP status is decided on before Qt's error for it.
        const bool transportFailure = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        if (!statusAttribute.isValid() || transportFailure) {
            if (error != QNetworkReply::NoError)
                return done(BytesResult::failure(reply->errorString()));
            return done(BytesResult::failure(QStringLiteral("Supabase returned an invalid response.")));
        }
        const int status = statusAttribute.toInt();
        QByteArray bytes = reply->readAll();
        if (status >= 200 && status <= 299)
            return done(BytesResult::success(bytes.isEmpty() ? QByteArrayLiteral("{}") : bytes));
        if (const auto message = restErrorMessage(bytes))
            return done(BytesResult::failure(*message));
        done(BytesResult::failure(QStringLiteral("Supabase request failed with status %1.").arg(status)));
    });
}

void VelmoraxBackend::sendAuthRequest(const QString &path, const QByteArray &body,
                                      std::function<void(BackendResult<AuthResponse>)> done)
{
    using Result = BackendResult<AuthResponse>;
    const auto built = request(path, std::nullopt);
    if (!built.ok())
        return done(Result::failure(built.error));
    send(*built.value, "POST", body, [done = std::move(done)](BytesResult reply) {
        if (!reply.ok())
            return done(Result::failure(reply.error));
        QString error;
        auto response = AuthResponse::fromJson(*reply.value, &error);
        if (!response)
            return done(Result::failure(error));
        done(Result::success(*response));
    });
}

void VelmoraxBackend::ensureSession(SessionCallback done)
{
    if (!m_session)
        return done(std::nullopt);
    if (!m_session->isExpired(now()) || !m_session->refreshToken)
        return done(m_session);

    // One refresh at a time: a refresh token is good for one use, so callers
    // that find the session expired while a refresh runs wait for its result.
    m_refreshWaiters.append(std::move(done));
    if (m_refreshWaiters.size() > 1)
        return;

    const VelmoraxAuthSession expiring = *m_session;
    StrictJson::OrderedJsonObject body;
    body.insert(QStringLiteral("refresh_token"), *expiring.refreshToken);
    sendAuthRequest(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), body.toJson(),
                    [this, expiring](BackendResult<AuthResponse> reply) {
                        std::optional<VelmoraxAuthSession> result = m_session;
                        if (!reply.ok()) {
                            setStatus(QStringLiteral("Could not refresh your session. Velmorax will try again when your connection is back."));
                        } else if (const auto fresh = reply.value->session(now())) {
                            // A sign-out or another sign-in while the refresh
                            // ran wins over the refreshed session.
                            if (m_session && m_session->accessToken == expiring.accessToken) {
                                save(*fresh);
                                result = fresh;
                            }
                        }
                        const QList<SessionCallback> waiters = std::exchange(m_refreshWaiters, {});
                        for (const SessionCallback &waiter : waiters)
                            waiter(result);
                    });
}

void VelmoraxBackend::sendJSONRequest(const QString &path, const QByteArray &method,
                                      const std::optional<StrictJson::OrderedJsonObject> &body,
                                      const std::optional<QByteArray> &prefer, std::function<void(BytesResult)> done)
{
    ensureSession([this, path, method, body, prefer, done = std::move(done)](std::optional<VelmoraxAuthSession> session) {
        const auto built = request(path, session ? std::optional<QString>(session->accessToken) : std::nullopt);
        if (!built.ok())
            return done(BytesResult::failure(built.error));
        QNetworkRequest networkRequest = *built.value;
        std::optional<QByteArray> bytes;
        if (body) {
            if (!body->isValid())
                return done(BytesResult::failure(
                    QStringLiteral("The data couldn't be written because a number is not finite.")));
            bytes = body->toJson();
            if (prefer)
                networkRequest.setRawHeader("Prefer", *prefer);
        }
        send(networkRequest, method, bytes, done);
    });
}

void VelmoraxBackend::save(const VelmoraxAuthSession &session)
{
    m_sessionSettled = true;
    setSession(session);
    const StrictJson::OrderedJsonObject json = session.toJson();
    if (!json.isValid())
        return;
    storeInKeychain(json.toJson());
    if (m_dependencies.defaults) {
        m_dependencies.defaults->remove(sessionStorageKey);
        m_dependencies.defaults->sync();
    }
}

// MARK: - Sign-up, sign-in, sign-out

void VelmoraxBackend::performAuthAction(const QString &path, std::function<void(AuthResponse, Done)> onReply,
                                        Done done)
{
    if (!isConfigured()) {
        setStatus(QStringLiteral("Add VELMORAX_SUPABASE_PUBLISHABLE_KEY to enable Supabase sign in."));
        if (done)
            done();
        return;
    }
    if (m_authEmail.isEmpty() || m_authPassword.isEmpty()) {
        setStatus(QStringLiteral("Enter an email and password."));
        if (done)
            done();
        return;
    }
    setBusy(true);
    QByteArray body = StrictJson::OrderedJsonObject()
                          .insert(QStringLiteral("email"), m_authEmail)
                          .insert(QStringLiteral("password"), m_authPassword)
                          .toJson();
    auto finish = [this, done](const std::optional<QString> &failure) {
        if (failure)
            setStatus(*failure);
        setBusy(false);
        if (done)
            done();
    };
    sendAuthRequest(path, body, [onReply, finish](BackendResult<AuthResponse> reply) {
        if (!reply.ok())
            return finish(reply.error);
        onReply(*reply.value, [finish] { finish(std::nullopt); });
    });
    // The request holds the credentials now; the form's copy and ours go.
    wipe(body);
    wipePassword();
    emit authPasswordChanged();
}

void VelmoraxBackend::signUp(Done done)
{
    performAuthAction(
        QStringLiteral("/auth/v1/signup"),
        [this](AuthResponse response, Done finished) {
            const auto session = response.session(now());
            if (!session) {
                setStatus(QStringLiteral("Account created, but email confirmation is still enabled in Supabase."));
                return finished();
            }
            save(*session);
            setStatus(QStringLiteral("Signed up and signed in."));
            loadPresets(finished);
        },
        std::move(done));
}

void VelmoraxBackend::signIn(Done done)
{
    performAuthAction(
        QStringLiteral("/auth/v1/token?grant_type=password"),
        [this](AuthResponse response, Done finished) {
            const auto session = response.session(now());
            if (!session) {
                setStatus(QStringLiteral("Supabase did not return a session."));
                return finished();
            }
            save(*session);
            setStatus(QStringLiteral("Signed in."));
            loadPresets(finished);
        },
        std::move(done));
}

void VelmoraxBackend::signOut(Done done)
{
    if (!m_session) {
        if (done)
            done();
        return;
    }
    setBusy(true);
    auto finish = [this, done](const std::optional<QString> &failure) {
        if (failure)
            setStatus(QStringLiteral("Signed out locally. Remote sign out failed: ") + *failure);
        m_sessionSettled = true;
        setSession(std::nullopt);
        setPresets({});
        setDefaultPresetIDValue(std::nullopt);
        setShortcutPresetIDsValue(VelmoraxShortcutPresetAssignments());
        m_sessionStorage.remove();
        if (m_dependencies.defaults) {
            m_dependencies.defaults->remove(sessionStorageKey);
            m_dependencies.defaults->sync();
        }
        if (!failure)
            setStatus(QStringLiteral("Signed out."));
        setBusy(false);
        if (done)
            done();
    };
    const auto built = request(QStringLiteral("/auth/v1/logout"), m_session->accessToken);
    if (!built.ok())
        return finish(built.error);
    send(*built.value, "POST", QByteArray(), [finish](BytesResult reply) {
        finish(reply.ok() ? std::nullopt : std::optional<QString>(reply.error));
    });
}

void VelmoraxBackend::requestSignIn()
{
    setStatus(QStringLiteral("Sign in or create an account to start using Velmorax."));
    if (m_dependencies.editorPresenter)
        m_dependencies.editorPresenter->showEditor();
}

// MARK: - Cloud presets

QString VelmoraxBackend::presetPath(const QString &id)
{
    // The id is a value in the query: percent-encoded, so that "&" or "#" in
    // it cannot add a parameter or cut the query short.
    return presetsTablePath + QStringLiteral("?id=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(id))
        + QStringLiteral("&select=*");
}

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

void VelmoraxBackend::loadPresets(Done done)
{
    ensureSession([this, done](std::optional<VelmoraxAuthSession> session) {
        if (!session) {
            setPresets({});
            if (done)
                done();
            return;
        }
        sendJSONRequest(presetsTablePath + QStringLiteral("?select=*&order=updated_at.desc"), "GET", std::nullopt,
                        std::nullopt, [this, done](BytesResult reply) {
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

void VelmoraxBackend::savePreset(const QString &name, const EditorPresetSettings &settings, Done done)
{
    ensureSession([this, name, settings, done](std::optional<VelmoraxAuthSession> session) {
        if (!session) {
            setStatus(QStringLiteral("Sign in to save presets."));
            if (done)
                done();
            return;
        }
        StrictJson::OrderedJsonObject body;
        body.insert(QStringLiteral("user_id"), session->user.id);
        body.insert(QStringLiteral("name"), name);
        body.insert(QStringLiteral("settings"), settings.toOrderedJson());
        sendJSONRequest(presetsTablePath + QStringLiteral("?select=*"), "POST", body,
                        QByteArrayLiteral("return=representation"), [this, done](BytesResult reply) {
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

void VelmoraxBackend::patchPreset(const QString &id, const StrictJson::OrderedJsonObject &body,
                                  std::function<void(BackendResult<QList<VelmoraxCloudPreset>>)> done)
{
    sendJSONRequest(presetPath(id), "PATCH", body, QByteArrayLiteral("return=representation"),
                    [done](BytesResult reply) { done(decodePresets(reply)); });
}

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

void VelmoraxBackend::markPresetUsed(const VelmoraxCloudPreset &preset, Done done)
{
    StrictJson::OrderedJsonObject body;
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
    ensureSession([this, done](std::optional<VelmoraxAuthSession> session) {
        if (!session)
            return done({Outcome::noSession, std::nullopt});
        sendJSONRequest(preferencesTablePath + QStringLiteral("?select=settings&limit=1"), "GET", std::nullopt,
                        std::nullopt, [this, done](BytesResult reply) {
                            QString error = reply.error;
                            std::optional<QJsonArray> rows;
                            if (reply.ok())
                                rows = AccountJson::parseArray(*reply.value, &error);
                            std::optional<VelmoraxUserPreferences> preferences;
                            bool decoded = rows.has_value();
                            for (qsizetype i = 0; decoded && i < rows->size(); ++i) {
                                const QString path = QStringLiteral("[%1]").arg(i);
                                if (!rows->at(i).isObject()) {
                                    error = AccountJson::failure(path, QStringLiteral("an object"));
                                    decoded = false;
                                    break;
                                }
                                const QJsonObject row = rows->at(i).toObject();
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
                                if (i == 0)
                                    preferences = value;
                            }
                            if (!decoded) {
                                setStatus(QStringLiteral("Could not load shortcut preferences: ") + error);
                                return done({Outcome::failed, std::nullopt});
                            }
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

void VelmoraxBackend::savePreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> done)
{
    QPointer<VelmoraxBackend> self(this);
    m_pendingPreferenceSaves.append([self, shortcuts, done] {
        self->sendPreferences(shortcuts, [self, done](bool accepted) {
            // The next save starts once this one's outcome is published.
            if (done)
                done(accepted);
            if (self) {
                self->m_preferenceSaveRunning = false;
                self->startNextPreferenceSave();
            }
        });
    });
    startNextPreferenceSave();
}

void VelmoraxBackend::startNextPreferenceSave()
{
    if (m_preferenceSaveRunning || m_pendingPreferenceSaves.isEmpty())
        return;
    m_preferenceSaveRunning = true;
    const std::function<void()> next = m_pendingPreferenceSaves.takeFirst();
    next();
}

void VelmoraxBackend::sendPreferences(const VelmoraxShortcutSnapshot &shortcuts, std::function<void(bool)> finish)
{
    ensureSession([this, shortcuts, finish](std::optional<VelmoraxAuthSession> session) {
        if (!session)
            return finish(false);
        const VelmoraxUserPreferences preferences{shortcuts, m_defaultPresetID, m_shortcutPresetIDs};
        StrictJson::OrderedJsonObject body;
        body.insert(QStringLiteral("user_id"), session->user.id);
        body.insert(QStringLiteral("settings"), preferences.toJson());
        sendJSONRequest(preferencesTablePath + QStringLiteral("?on_conflict=user_id"), "POST", body,
                        QByteArrayLiteral("resolution=merge-duplicates,return=representation"),
                        [this, finish](BytesResult reply) {
                            QString error = reply.error;
                            std::optional<QJsonArray> rows;
                            if (reply.ok())
                                rows = AccountJson::parseArray(*reply.value, &error);
                            bool decoded = rows.has_value();
                            for (qsizetype i = 0; decoded && i < rows->size(); ++i) {
                                const QString path = QStringLiteral("[%1]").arg(i);
                                const QJsonObject row = rows->at(i).toObject();
                                QString userID;
                                decoded = rows->at(i).isObject()
                                    && AccountJson::requiredString(row, QStringLiteral("user_id"), path, &userID, &error)
                                    && StrictJson::isPresent(row, QStringLiteral("settings"))
                                    && VelmoraxUserPreferences::fromJson(row.value(QStringLiteral("settings")), &error,
                                                                         AccountJson::joinPath(path, QStringLiteral("settings")));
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

QString VelmoraxBackend::presetLabel(ScreenshotShortcutTarget target) const
{
    if (const auto preset = shortcutPreset(target))
        return preset->name;
    return QStringLiteral("Default preset");
}
