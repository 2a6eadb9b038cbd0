/*
 * Keeps the signed-in session, builds and sends JSON requests to the Supabase REST and auth
 * endpoints, and publishes session, presets, status and busy state through change signals. At
 * construction, restoreSession loads the stored session from the keychain asynchronously and falls
 * back to a legacy QSettings copy; save and signOut mark the session settled so a late keychain
 * answer cannot undo them. Authenticated calls go through sendJSONRequest, which first calls
 * ensureSession to refresh an expired session, then request to build the headers and send to apply
 * reply limits and map failures. A counter of keychain stores lets only the latest store report a
 * failure.
 */
#include "account/VelmoraxBackend.h"

#include "account/AccountJson.h"
#include "account/VelmoraxSupabaseConfig.h"
#include "platform/BoundedReply.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/EditorPresenter.h"
#include "platform/Environment.h"
#include "platform/Keychain.h"
#include "platform/NetworkFailure.h"
#include "platform/RateFloor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <algorithm>

// Also the QSettings key of the legacy copy that restoreLegacySession reads and that save and
// signOut remove.
const QString VelmoraxBackend::sessionStorageKey = QStringLiteral("Velmorax.supabase-session.v1");

namespace {

// The body of a refused request: "message", else "error_description", else
// "error", else a fixed text; nothing when the body is not such an object.
std::optional<QString> restErrorMessage(const QByteArray &body)
{
    // A body that is not a JSON object yields nothing, so send falls back to a message naming the
    // HTTP status.
    const auto object = StrictJson::parseObject(body);
    if (!object)
        return std::nullopt;
    std::optional<QString> message;
    std::optional<QString> error;
    std::optional<QString> description;
    // If any of the three members exists with a non-string type, the body counts as unreadable and
    // the status text is used instead.
    if (!AccountJson::optionalString(*object, QStringLiteral("message"), {}, &message, nullptr)
        || !AccountJson::optionalString(*object, QStringLiteral("error"), {}, &error, nullptr)
        || !AccountJson::optionalString(*object, QStringLiteral("error_description"), {}, &description, nullptr))
        return std::nullopt;
    if (message)
        return *message;
    // The order is message, then error_description, then error:
    // {"error":"invalid_grant","error_description":"Invalid login"} gives "Invalid login".
    if (description)
        return *description;
    if (error)
        return *error;
    // An object with none of the three, such as {}, still yields a message, so the status-code
    // text in send is not used for it.
    return QStringLiteral("Supabase request failed.");
}

// Overwrites a buffer this code owns before letting it go.
void wipe(QByteArray &bytes)
{
    // The bytes are zeroed first and only then released by clear.
    if (!bytes.isEmpty())
        bytes.fill('\0');
    bytes.clear();
}

} // namespace

// MARK: - Authentication replies

std::optional<VelmoraxBackend::AuthResponse> VelmoraxBackend::AuthResponse::fromJson(const QByteArray &bytes,
                                                                                     QString *error)
{
    // All members are optional at this stage; session() decides later whether the reply amounts to
    // a session.
    const auto object = AccountJson::parseObject(bytes, error);
    if (!object)
        return std::nullopt;
    AuthResponse response;
    if (!AccountJson::optionalString(*object, QStringLiteral("access_token"), {}, &response.accessToken, error)
        || !AccountJson::optionalString(*object, QStringLiteral("refresh_token"), {}, &response.refreshToken, error)
        || !AccountJson::optionalNumber(*object, QStringLiteral("expires_in"), {}, &response.expiresIn, error))
        return std::nullopt;
    // A user is parsed only when present, but a malformed user that is present fails the whole
    // reply with its "user."-prefixed error.
    if (StrictJson::isPresent(*object, QStringLiteral("user"))) {
        response.user = VelmoraxAuthUser::fromJson(object->value(QStringLiteral("user")), error, QStringLiteral("user"));
        if (!response.user)
            return std::nullopt;
    }
    return response;
}

std::optional<VelmoraxAuthSession> VelmoraxBackend::AuthResponse::session(const QDateTime &now) const
{
    // Without both an access token and a user there is no session; signUp reads this case as
    // confirmation still pending.
    if (!accessToken || !user)
        return std::nullopt;
    VelmoraxAuthSession session{*accessToken, refreshToken, std::nullopt, *user};
    if (expiresIn) {
        // A lifetime beyond ±10^9 s (about 30 years) is held at that bound.
        const double seconds = std::clamp(*expiresIn, -1e9, 1e9);
        // expires_in is a lifetime in seconds counted from now, so 3600 gives now plus 3,600,000
        // ms.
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
    // info, environment and keychain are used without null checks elsewhere; clock, defaults and
    // editorPresenter are each checked before use.
    Q_ASSERT(m_dependencies.info && m_dependencies.environment && m_dependencies.keychain);
    // The load starts at once, so a restored session may arrive after construction through
    // sessionChanged.
    restoreSession();
}

VelmoraxBackend::~VelmoraxBackend()
{
    // Overwrites any password still held when the backend is destroyed.
    wipePassword();
}

QDateTime VelmoraxBackend::now() const
{
    // An injected clock takes precedence over Clock::system(); session expiry checks and new
    // expiry times both read the time through here.
    return (m_dependencies.clock ? m_dependencies.clock : &Clock::system())->nowUtc();
}

void VelmoraxBackend::restoreSession()
{
    // The keyring answers when it can (at once for most, later for one that
    // asks the user to unlock it). A session made or ended meanwhile wins.
    m_sessionSettled = false;
    m_sessionStorage.load(this, [this](const std::optional<QByteArray> &stored) {
        // Set when save or signOut ran first; the stored value is then stale and is ignored.
        if (m_sessionSettled)
            return;
        m_sessionSettled = true;
        if (stored) {
            if (const auto session = VelmoraxAuthSession::fromJson(*stored)) {
                setSession(*session);
                return;
            }
        }
        // Reached when the keychain holds nothing or holds bytes that do not parse as a session.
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
    // Only a parseable session is moved: it is kept in memory, written to the keychain as the same
    // bytes, and the legacy key is removed and flushed. Unparseable data stays untouched.
    if (const auto session = VelmoraxAuthSession::fromJson(bytes)) {
        setSession(*session);
        storeInKeychain(bytes);
        m_dependencies.defaults->remove(sessionStorageKey);
        m_dependencies.defaults->sync();
    }
}

void VelmoraxBackend::storeInKeychain(const QByteArray &bytes)
{
    // The keyring may first ask its user for a password, for as long as they
    // take; only the outcome of the latest store of a session still signed
    // in speaks for the session.
    const quint64 store = ++m_keychainStores;
    m_sessionStorage.save(bytes, this, [this, store](bool kept) {
        // Successful stores, superseded stores and stores whose session has since been signed out
        // say nothing; signOut bumps the counter so that its pending stores count as superseded.
        if (kept || store != m_keychainStores || !m_session)
            return;
        // The session stays in memory: signed in until the program quits.
        const QString note = keychainNotKeptNote();
        // The note is added to the current status once, not repeated on each failed store.
        if (!m_status.contains(note))
            setStatus(m_status.isEmpty() ? note : m_status + QLatin1Char(' ') + note);
    });
}

QString VelmoraxBackend::keychainNotKeptNote()
{
    return QStringLiteral("The keyring did not keep the session: it lasts until Velmorax quits.");
}

bool VelmoraxBackend::isConfigured() const
{
    return VelmoraxSupabaseConfig::isConfigured(*m_dependencies.info, *m_dependencies.environment);
}

QString VelmoraxBackend::accountLabel() const
{
    // A signed-in session without an email also shows "Not signed in".
    if (m_session && m_session->user.email)
        return *m_session->user.email;
    return QStringLiteral("Not signed in");
}

// MARK: - Published state

void VelmoraxBackend::setSession(const std::optional<VelmoraxAuthSession> &session)
{
    // Emits even when the new value equals the old one; the setters below do the same.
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
    // The previous password is zeroed before the new one replaces it.
    wipePassword();
    m_authPassword = password;
    emit authPasswordChanged();
}

void VelmoraxBackend::wipePassword()
{
    // Overwrite first, then clear, as wipe does for byte buffers.
    if (!m_authPassword.isEmpty())
        m_authPassword.fill(QChar(u'\0'));
    m_authPassword.clear();
}

// MARK: - Request pipeline

BackendResult<QNetworkRequest> VelmoraxBackend::request(const QString &path,
                                                        const std::optional<QString> &accessToken) const
{
    using Result = BackendResult<QNetworkRequest>;
    // Checked before any URL work, so a missing key is reported ahead of a bad URL.
    if (!isConfigured())
        return Result::failure(QStringLiteral("Supabase publishable key is missing."));
    const QUrl base = VelmoraxSupabaseConfig::projectURL(*m_dependencies.info, *m_dependencies.environment);
    const QUrl reference(path);
    // The path is resolved against the project URL, so an absolute path such as "/auth/v1/logout"
    // replaces the base path and a query such as "?grant_type=password" is kept.
    const QUrl url = base.resolved(reference);
    // The base must pass isAcceptableURL, and both the reference and the resolved URL must be
    // valid.
    if (!VelmoraxSupabaseConfig::isAcceptableURL(base) || !reference.isValid() || !url.isValid())
        return Result::failure(QStringLiteral("Invalid Supabase URL."));
    QNetworkRequest request(url);
    BoundedReply::prepare(request);
    request.setRawHeader("apikey",
                         VelmoraxSupabaseConfig::publishableKey(*m_dependencies.info, *m_dependencies.environment).toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    // Without a token the request carries only the apikey, as auth calls and signed-out calls do.
    if (accessToken)
        request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
    return Result::success(request);
}

QString VelmoraxBackend::replyTooLargeText(qint64 maxBytes)
{
    return QStringLiteral("Supabase sent a reply larger than %1, more than Velmorax reads for this request.")
        .arg(RateFloor::sizeText(maxBytes));
}

QString VelmoraxBackend::replyTooSlowText(qint64 minimumBytes, std::chrono::milliseconds window)
{
    return QStringLiteral("Supabase sent its reply too slowly (less than %1 in %2).")
        .arg(RateFloor::sizeText(minimumBytes), RateFloor::durationText(window));
}

QString VelmoraxBackend::requestTimedOutText(std::chrono::milliseconds timeout)
{
    return QStringLiteral("Supabase sent nothing for %1.").arg(RateFloor::durationText(timeout));
}

QString VelmoraxBackend::connectionFailedText(QNetworkReply::NetworkError error, const QString &networkText)
{
    return NetworkFailure::reason(error, networkText, QStringLiteral("Supabase")) + QLatin1Char('.');
}

void VelmoraxBackend::send(const QNetworkRequest &request, const QByteArray &method,
                           const std::optional<QByteArray> &body, qint64 maxReplyBytes,
                           std::function<void(BytesResult)> done)
{
    // With a body, the overload that sends it is used; signOut passes an empty QByteArray, which
    // still takes this branch.
    QNetworkReply *reply = body ? m_network->sendCustomRequest(request, method, *body)
                                : m_network->sendCustomRequest(request, method);
    // Passes maxReplyBytes, the minimum-rate bytes and window from m_replyLimits, and
    // m_requestTimeout as the idle timeout; the handler below words its refusals from these same
    // limits.
    auto *bounded = new BoundedReply(reply, {maxReplyBytes, std::chrono::milliseconds(0), m_replyLimits.minimumBytes,
                                             m_replyLimits.window, std::chrono::milliseconds(m_requestTimeout)});
    connect(bounded, &BoundedReply::finished, this, [reply, bounded, done = std::move(done)] {
        // The reply is released on every path out of this handler.
        reply->deleteLater();
        const BoundedReply::Limits &limits = bounded->limits();
        // A refusal by the bounded reply takes precedence over anything Qt reports; a passed
        // deadline is worded as a slow reply.
        switch (bounded->refusal()) {
        case BoundedReply::Refusal::none:
            break;
        case BoundedReply::Refusal::tooLarge:
            return done(BytesResult::transportFailure(replyTooLargeText(limits.maxBytes)));
        case BoundedReply::Refusal::pastDeadline:
        case BoundedReply::Refusal::tooSlow:
            return done(BytesResult::transportFailure(replyTooSlowText(limits.minimumBytes, limits.window)));
        case BoundedReply::Refusal::timedOut:
            return done(BytesResult::transportFailure(requestTimedOutText(limits.idleTimeout)));
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // A failure of the connection itself (refused, reset, timed out,
        // cancelled) is a transport error even when a status line arrived;
        // any HTTP status is decided on before Qt's error for it.
        const bool transportFailure = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        // No status and no error gives a non-transport "invalid response" failure. A status with a
        // Qt error at or above ContentAccessDenied, such as ContentNotFoundError for a 404, falls
        // through to the status check.
        if (!statusAttribute.isValid() || transportFailure) {
            if (error != QNetworkReply::NoError)
                return done(BytesResult::transportFailure(connectionFailedText(error, reply->errorString())));
            return done(BytesResult::failure(QStringLiteral("Supabase returned an invalid response.")));
        }
        const int status = statusAttribute.toInt();
        const QByteArray &bytes = bounded->body();
        if (status >= 200 && status <= 299)
            return done(BytesResult::success(bytes.isEmpty() ? QByteArrayLiteral("{}") : bytes));
        // A failing status uses the body's message when restErrorMessage finds one; otherwise the
        // text names the status, for example 502.
        if (const auto message = restErrorMessage(bytes))
            return done(BytesResult::failure(*message));
        done(BytesResult::failure(QStringLiteral("Supabase request failed with status %1.").arg(status)));
    });
}

void VelmoraxBackend::sendAuthRequest(const QString &path, const QByteArray &body,
                                      std::function<void(BackendResult<AuthResponse>)> done)
{
    using Result = BackendResult<AuthResponse>;
    // Auth requests never carry the access token.
    const auto built = request(path, std::nullopt);
    if (!built.ok())
        return done(Result::failure(built.error));
    send(*built.value, "POST", body, m_replyLimits.authBytes, [done = std::move(done)](BytesResult reply) {
        // Failures from send pass through failureOf; a 2xx body that is not a valid auth reply
        // becomes a plain failure carrying the parse error.
        if (!reply.ok())
            return done(Result::failureOf(reply));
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
    // An expired session with no refresh token is still handed out unchanged; only an expired
    // session with a refresh token starts a refresh.
    if (!m_session->isExpired(now()) || !m_session->refreshToken)
        return done(m_session);

    // One refresh at a time: a refresh token is good for one use, so callers
    // that find the session expired while a refresh runs wait for its result.
    m_refreshWaiters.append(std::move(done));
    // The first waiter starts the refresh; later ones only queue.
    if (m_refreshWaiters.size() > 1)
        return;

    // The copy records which access token was being refreshed, so the reply can tell whether the
    // session changed in the meantime.
    const VelmoraxAuthSession expiring = *m_session;
    StrictJson::OrderedJsonObject body;
    body.insert(QStringLiteral("refresh_token"), *expiring.refreshToken);
    sendAuthRequest(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), body.toJson(),
                    [this, expiring](BackendResult<AuthResponse> reply) {
                        // Waiters get the current session unless a refresh is saved. After a
                        // failure that is the expired session, after a sign-out it is nothing, and
                        // a reply lacking a token or user also leaves it as is without a status.
                        std::optional<VelmoraxAuthSession> result = m_session;
                        // On a failed refresh the expired session stays, and waiters still receive
                        // it, so their requests go out with the old token.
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
                        // The list is emptied before any waiter runs, so a waiter that calls
                        // ensureSession again starts a new refresh instead of joining a list that
                        // is being drained.
                        const QList<SessionCallback> waiters = std::exchange(m_refreshWaiters, {});
                        for (const SessionCallback &waiter : waiters)
                            waiter(result);
                    });
}

void VelmoraxBackend::sendJSONRequest(const QString &path, const QByteArray &method,
                                      const std::optional<StrictJson::OrderedJsonObject> &body,
                                      const std::optional<QByteArray> &prefer, qint64 maxReplyBytes,
                                      std::function<void(BytesResult)> done)
{
    ensureSession([this, path, method, body, prefer, maxReplyBytes,
                   done = std::move(done)](std::optional<VelmoraxAuthSession> session) {
        // With no session the request goes out without a token rather than failing here.
        const auto built = request(path, session ? std::optional<QString>(session->accessToken) : std::nullopt);
        if (!built.ok())
            return done(BytesResult::failure(built.error));
        QNetworkRequest networkRequest = *built.value;
        std::optional<QByteArray> bytes;
        if (body) {
            // A body that isValid() rejects is never sent, and the failure reaches done without
            // any network call.
            if (!body->isValid())
                return done(BytesResult::failure(
                    QStringLiteral("The data couldn't be written because a number is not finite.")));
            bytes = body->toJson();
            // Prefer is only set together with a body.
            if (prefer)
                networkRequest.setRawHeader("Prefer", *prefer);
        }
        send(networkRequest, method, bytes, maxReplyBytes, done);
    });
}

void VelmoraxBackend::save(const VelmoraxAuthSession &session)
{
    // Marks the session settled, so a keychain load still pending from restoreSession cannot
    // replace it.
    m_sessionSettled = true;
    setSession(session);
    const StrictJson::OrderedJsonObject json = session.toJson();
    // The session is already in memory; if its JSON is invalid it stays there but is not stored,
    // and the legacy key is not removed.
    if (!json.isValid())
        return;
    storeInKeychain(json.toJson());
    // Once the keychain store has begun, any legacy copy is dropped.
    if (m_dependencies.defaults) {
        m_dependencies.defaults->remove(sessionStorageKey);
        m_dependencies.defaults->sync();
    }
}

// MARK: - Sign-up, sign-in, sign-out

void VelmoraxBackend::performAuthAction(const QString &path, const QString &failurePrefix,
                                        std::function<void(AuthResponse, Done)> onReply, Done done)
{
    // Both early exits call done without setting busy, so callers still get their completion.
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
    // The credentials are serialized up front so the body can be wiped as soon as sendAuthRequest
    // returns.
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
    sendAuthRequest(path, body, [onReply, finish, failurePrefix](BackendResult<AuthResponse> reply) {
        if (!reply.ok())
            return finish(reply.transport ? failurePrefix + reply.error : reply.error);
        // onReply receives a completion that clears busy and calls done; busy stays set until
        // onReply calls it.
        onReply(*reply.value, [finish] { finish(std::nullopt); });
    });
    // The request holds the credentials now; the form's copy and ours go.
    wipe(body);
    // wipePassword emits nothing itself, so the signal for the cleared field is sent here.
    wipePassword();
    emit authPasswordChanged();
}

void VelmoraxBackend::signUp(Done done)
{
    performAuthAction(
        QStringLiteral("/auth/v1/signup"), signUpFailedPrefix,
        [this](AuthResponse response, Done finished) {
            const auto session = response.session(now());
            // A reply without a session is reported as confirmation pending and finishes without
            // loading presets.
            if (!session) {
                setStatus(QStringLiteral("Account created, but email confirmation is still enabled in Supabase."));
                return finished();
            }
            save(*session);
            setStatus(QStringLiteral("Signed up and signed in."));
            // finished is passed to loadPresets, so busy is cleared and done runs only when
            // loadPresets calls it.
            loadPresets(finished);
        },
        std::move(done));
}

void VelmoraxBackend::signIn(Done done)
{
    performAuthAction(
        QStringLiteral("/auth/v1/token?grant_type=password"), signInFailedPrefix,
        [this](AuthResponse response, Done finished) {
            const auto session = response.session(now());
            // Same flow as signUp, but a missing session is reported as a failure.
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
    // Without a session there is nothing to sign out, and done runs at once.
    if (!m_session) {
        if (done)
            done();
        return;
    }
    setBusy(true);
    auto finish = [this, done](const std::optional<QString> &failure) {
        // The local sign-out below runs whatever the server answered; a remote failure only
        // changes the status text.
        if (failure)
            setStatus(QStringLiteral("Signed out locally. Remote sign out failed: ") + *failure);
        // Settled, so a pending keychain load cannot bring the session back.
        m_sessionSettled = true;
        setSession(std::nullopt);
        setPresets({});
        setDefaultPresetIDValue(std::nullopt);
        setShortcutPresetIDsValue(VelmoraxShortcutPresetAssignments());
        // Bumping the counter makes any pending keychain store stale, so its failure note is not
        // shown after sign-out.
        ++m_keychainStores;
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
    // The logout call uses the current token as it is, without ensureSession, so an expired token
    // is not refreshed first.
    const auto built = request(QStringLiteral("/auth/v1/logout"), m_session->accessToken);
    // A request that cannot be built still signs out locally, with the build error in the status.
    if (!built.ok())
        return finish(built.error);
    send(*built.value, "POST", QByteArray(), m_replyLimits.authBytes, [finish](BytesResult reply) {
        finish(reply.ok() ? std::nullopt : std::optional<QString>(reply.error));
    });
}

void VelmoraxBackend::requestSignIn()
{
    setStatus(QStringLiteral("Sign in or create an account to start using Velmorax."));
    // editorPresenter is optional; without one, only the status changes.
    if (m_dependencies.editorPresenter)
        m_dependencies.editorPresenter->showEditor();
}
