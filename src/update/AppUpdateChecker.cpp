#include "update/AppUpdateChecker.h"

#include "platform/BoundedReply.h"
#include "platform/BundleInfo.h"
#include "platform/NetworkFailure.h"
#include "platform/RateFloor.h"
#include "update/AppUpdateInstaller.h"
#include "update/RedirectTrail.h"

#include <QMetaType>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <charconv>
#include <memory>
#include <utility>

namespace {

const QString kManifestURLKey = QStringLiteral("VelmoraxUpdateManifestURL");
// The shipped default sits under the same name in the built-in defaults.
const QString kBuiltInDefaultsKey = QStringLiteral("VelmoraxBuiltInDefaults");

// An Info.json value usable as the manifest's address: a string holding an
// absolute URL. Whether it may be fetched is decided when it is (refresh()).
std::optional<QUrl> manifestURLFrom(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// A decimal integer with an optional leading "+" or "-"; anything else, or a
// number that does not fit 64 bits, gives none.
std::optional<qint64> decimalInteger(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype start = 0;
    if (!bytes.isEmpty() && (bytes.front() == '+' || bytes.front() == '-'))
        start = 1;
    if (start == bytes.size())
        return std::nullopt;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (bytes.at(i) < '0' || bytes.at(i) > '9')
            return std::nullopt;
    }
    // from_chars takes a "-" but not a "+".
    const char *begin = bytes.constData() + (bytes.front() == '+' ? 1 : 0);
    const char *end = bytes.constData() + bytes.size();
    qint64 value = 0;
    const auto [last, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

QList<qint64> versionPieces(const QString &version)
{
    QList<qint64> pieces;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        pieces.append(decimalInteger(piece).value_or(0));
    return pieces;
}

} // namespace

AppUpdateChecker::AppUpdateChecker(const BundleInfo &info, QNetworkAccessManager *network,
                                   AppUpdateInstaller *installer, QObject *parent)
    : QObject(parent)
    , m_info(info)
    , m_network(network)
    , m_installer(installer)
    , m_status(idleStatus())
    , m_monitorTimer(new QTimer(this))
{
    if (const auto url = manifestURLFrom(info.value(kManifestURLKey)))
        m_manifestURL = *url;
    else if (const auto fallback = manifestURLFrom(info.value(kBuiltInDefaultsKey).toMap().value(kManifestURLKey)))
        m_manifestURL = *fallback;

    m_monitorTimer->setSingleShot(true);
    connect(m_monitorTimer, &QTimer::timeout, this, &AppUpdateChecker::monitorPass);

    if (m_installer) {
        connect(m_installer, &AppUpdateInstaller::installStarted,
                this, &AppUpdateChecker::installationStarted);
        connect(m_installer, &AppUpdateInstaller::installFailed,
                this, &AppUpdateChecker::installationFailed);
        // An installation that failed after the previous run quit started
        // this one again: its reason is the status, shown once.
        if (const auto reason = m_installer->takeFailureReason())
            m_status = *reason;
        // What killed or failed installs left behind goes.
        m_installer->removeLeftovers();
    }
}

QString AppUpdateChecker::untrustedManifestStatus()
{
    return QStringLiteral(
        "Could not check for updates because the release manifest's address is not secure (HTTPS is required).");
}

QString AppUpdateChecker::manifestTooLargeStatus()
{
    return QStringLiteral("Could not check for updates because the release manifest is larger than %1.")
        .arg(RateFloor::sizeText(maxManifestBytes));
}

QString AppUpdateChecker::manifestTooSlowStatus(std::chrono::milliseconds deadline)
{
    return QStringLiteral("Could not check for updates because the release manifest did not arrive within %1.")
        .arg(RateFloor::durationText(deadline));
}

QString AppUpdateChecker::redirectFailedStatus(QNetworkReply::NetworkError error, const QString &networkText)
{
    return QStringLiteral("Could not check for updates because %1.")
        .arg(NetworkFailure::reason(error, networkText, QStringLiteral("the release server")));
}

AppUpdateChecker::~AppUpdateChecker() = default;

QString AppUpdateChecker::idleStatus()
{
    return QStringLiteral("Updates are checked automatically.");
}

QString AppUpdateChecker::currentVersion() const
{
    const QVariant value = m_info.value(QStringLiteral("CFBundleShortVersionString"));
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QStringLiteral("0.0.0");
}

qint64 AppUpdateChecker::currentBuild() const
{
    const QVariant value = m_info.value(QStringLiteral("CFBundleVersion"));
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("0");
    return decimalInteger(text).value_or(0);
}

QString AppUpdateChecker::currentVersionLabel() const
{
    return QStringLiteral("Velmorax ") + displayVersionLabel(currentVersion());
}

QString AppUpdateChecker::latestVersionLabel() const
{
    if (!m_latest)
        return currentVersionLabel();
    if (m_latest->displayVersion)
        return QStringLiteral("Velmorax ") + *m_latest->displayVersion;
    return QStringLiteral("Velmorax ") + displayVersionLabel(m_latest->version);
}

bool AppUpdateChecker::isUpdateAvailable() const
{
    if (!m_latest)
        return false;
    const int order = compareVersion(m_latest->version, currentVersion());
    if (order > 0)
        return true;
    if (order == 0)
        return m_latest->build > currentBuild();
    return false;
}

QString AppUpdateChecker::displayVersionLabel(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("V1.0");
    if (trimmed.toLower().startsWith(QLatin1Char('v')))
        return trimmed;
    return QLatin1Char('V') + trimmed;
}

int AppUpdateChecker::compareVersion(const QString &first, const QString &second)
{
    const QList<qint64> a = versionPieces(first);
    const QList<qint64> b = versionPieces(second);
    const qsizetype count = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 left = i < a.size() ? a.at(i) : 0;
        const qint64 right = i < b.size() ? b.at(i) : 0;
        if (left > right)
            return 1;
        if (left < right)
            return -1;
    }
    return 0;
}

void AppUpdateChecker::refresh(std::function<void()> onFinished)
{
    if (m_isInstallingUpdate) {
        if (onFinished)
            onFinished();
        return;
    }
    // One check at a time: a caller that comes while one is in flight waits
    // for its answer, which is as fresh as a second request's would be.
    if (m_waiting) {
        if (onFinished)
            m_waiting->append(std::move(onFinished));
        return;
    }
    m_waiting.emplace();
    if (onFinished)
        m_waiting->append(std::move(onFinished));

    const bool wasAvailable = isUpdateAvailable();
    setChecking(true);

    if (m_manifestURL.isEmpty() || !m_network) {
        checkEnded(wasAvailable, QStringLiteral("Could not check for updates right now."), false);
        return;
    }
    // The manifest decides what is installed (its digest is the package's
    // only check): it comes the way the package must, over HTTPS, or plain
    // HTTP from this machine only.
    if (!AppUpdateInstaller::isTrustedDownloadURL(m_manifestURL)) {
        checkEnded(wasAvailable, untrustedManifestStatus(), false);
        return;
    }

    QNetworkRequest request(m_manifestURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    BoundedReply::prepare(request);
    QNetworkReply *reply = m_network->get(request);
    // The manifest is a few hundred bytes: whatever the server sends, the
    // check holds at most maxManifestBytes of it, and ends by the deadline
    // however slowly it comes (the time-out only notices a silent server).
    auto *bounded = new BoundedReply(reply, {maxManifestBytes, m_checkDeadline, 0, {}, m_requestTimeout});

    // A redirect must meet the same rule as the address it came from, and
    // lead somewhere new: a loop is given up at its first turn (the network
    // layer would end it with no answer of the server's).
    auto refused = std::make_shared<bool>(false);
    auto looped = std::make_shared<bool>(false);
    auto trail = std::make_shared<RedirectTrail>(m_manifestURL);
    connect(reply, &QNetworkReply::redirected, this, [reply, refused, looped, trail](const QUrl &target) {
        if (!AppUpdateInstaller::isTrustedDownloadURL(target)) {
            *refused = true;
            reply->abort();
        } else if (!trail->follow(target)) {
            *looped = true;
            reply->abort();
        } else {
            emit reply->redirectAllowed();
        }
    });
    connect(bounded, &BoundedReply::finished, this, [this, reply, bounded, wasAvailable, refused, looped] {
        reply->deleteLater();
        if (*refused) {
            checkEnded(wasAvailable, untrustedManifestStatus(), false);
            return;
        }
        if (*looped) {
            checkEnded(wasAvailable,
                       redirectFailedStatus(QNetworkReply::TooManyRedirectsError, RedirectTrail::loopText()), false);
            return;
        }
        switch (bounded->refusal()) {
        case BoundedReply::Refusal::none:
            break;
        case BoundedReply::Refusal::tooLarge:
            checkEnded(wasAvailable, manifestTooLargeStatus(), false);
            return;
        case BoundedReply::Refusal::pastDeadline:
        case BoundedReply::Refusal::tooSlow:
            checkEnded(wasAvailable, manifestTooSlowStatus(bounded->limits().deadline), false);
            return;
        case BoundedReply::Refusal::timedOut:
            // A server that went quiet, before its answer or in the middle.
            checkEnded(wasAvailable, QStringLiteral("Could not check for updates right now."), false);
            return;
        }
        // A failure of the connection itself comes first, even with a status
        // line: the status of a hop of a redirect chain the network layer
        // gave up was never the server's answer.
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError) {
            checkEnded(wasAvailable, redirectFailedStatus(error, reply->errorString()), false);
            return;
        }
        if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
            checkEnded(wasAvailable, QStringLiteral("Could not check for updates right now."), false);
            return;
        }
        // Any other reply with an HTTP status is judged by it (a 404 also
        // carries an error); only a reply without one failed in transport.
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid() && (code.toInt() < 200 || code.toInt() > 299)) {
            checkEnded(wasAvailable, QStringLiteral("Update check failed with status %1.").arg(code.toInt()), false);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            checkEnded(wasAvailable, QStringLiteral("Could not check for updates right now."), false);
            return;
        }
        const std::optional<VelmoraxUpdateManifest> manifest =
            VelmoraxUpdateManifest::decode(bounded->body());
        if (!manifest) {
            checkEnded(wasAvailable, QStringLiteral("Could not check for updates right now."), false);
            return;
        }
        setLatest(*manifest);
        if (isUpdateAvailable())
            checkEnded(wasAvailable, latestVersionLabel() + QStringLiteral(" is ready to install."), true);
        else
            checkEnded(wasAvailable, QStringLiteral("Velmorax is up to date."), true);
    });
}

void AppUpdateChecker::refreshUnlessFresh(std::function<void()> onFinished)
{
    const bool fresh = !m_waiting && m_lastCheckEnded
        && std::chrono::steady_clock::now() - *m_lastCheckEnded < m_freshAnswerAge;
    if (!fresh) {
        refresh(std::move(onFinished));
        return;
    }
    if (onFinished)
        onFinished();
}

void AppUpdateChecker::checkEnded(bool wasAvailable, const QString &status, bool succeeded)
{
    m_lastCheckEnded = std::chrono::steady_clock::now();
    setStatus(status);
    setLastCheckFailed(!succeeded);
    if (isUpdateAvailable() != wasAvailable)
        emit changed();
    setChecking(false);
    // The next call starts a check of its own, also from a caller below.
    const QList<std::function<void()>> waiting = m_waiting.value_or(QList<std::function<void()>>());
    m_waiting.reset();
    for (const auto &onFinished : waiting)
        onFinished();
}

void AppUpdateChecker::beginUpdateMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    // The first pass comes with the launch's check: an answer from moments
    // ago stands. The next pass is counted from the end of this one.
    refreshUnlessFresh([this] { m_monitorTimer->start(m_checkInterval); });
}

void AppUpdateChecker::monitorPass()
{
    // The next check is counted from the end of this one.
    refresh([this] { m_monitorTimer->start(m_checkInterval); });
}

void AppUpdateChecker::openUpdate(InstallFailed onFailed)
{
    QMetaObject::invokeMethod(
        this, [this, onFailed = std::move(onFailed)]() mutable { installUpdate(std::move(onFailed)); },
        Qt::QueuedConnection);
}

void AppUpdateChecker::installUpdate(InstallFailed onFailed)
{
    if (!m_latest || !isUpdateAvailable() || m_isInstallingUpdate)
        return;
    if (onFailed)
        m_failureListeners.append(std::move(onFailed));
    m_isDownloadingUpdate = m_installer != nullptr;
    setInstallingUpdate(true);
    setStatus(QStringLiteral("Downloading update\u2026"));
    if (!m_installer) {
        installationFailed(AppUpdateInstaller::InstallError::scriptLaunchFailed().errorDescription());
        return;
    }
    m_installer->install(*m_latest);
}

void AppUpdateChecker::cancelUpdate()
{
    if (m_isDownloadingUpdate && m_installer)
        m_installer->cancel();
}

void AppUpdateChecker::installationStarted()
{
    if (!m_isInstallingUpdate)
        return;
    m_isDownloadingUpdate = false;
    // The program quits shortly; the flag stays set until then.
    setStatus(QStringLiteral("Installing update\u2026 Velmorax will reopen in a moment."));
}

void AppUpdateChecker::installationFailed(const QString &message)
{
    if (!m_isInstallingUpdate)
        return;
    m_isDownloadingUpdate = false;
    setInstallingUpdate(false);
    setStatus(message);
    // Whoever asked for this installation hears why it installed nothing.
    const QList<InstallFailed> listeners = std::exchange(m_failureListeners, {});
    for (const InstallFailed &onFailed : listeners)
        onFailed(message);
}

void AppUpdateChecker::setLatest(const VelmoraxUpdateManifest &manifest)
{
    m_latest = manifest;
    emit changed();
    emit latestChanged();
}

void AppUpdateChecker::setChecking(bool checking)
{
    const bool different = m_isChecking != checking;
    m_isChecking = checking;
    emit changed();
    if (different)
        emit isCheckingChanged(checking);
}

void AppUpdateChecker::setLastCheckFailed(bool failed)
{
    const bool different = m_lastCheckFailed != failed;
    m_lastCheckFailed = failed;
    emit changed();
    if (different)
        emit lastCheckFailedChanged(failed);
}

void AppUpdateChecker::setInstallingUpdate(bool installing)
{
    const bool different = m_isInstallingUpdate != installing;
    m_isInstallingUpdate = installing;
    emit changed();
    if (different)
        emit isInstallingUpdateChanged(installing);
}

void AppUpdateChecker::setStatus(const QString &status)
{
    const bool different = m_status != status;
    m_status = status;
    emit changed();
    if (different)
        emit statusChanged(status);
}
