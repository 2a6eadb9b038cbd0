#include "capture/DownloadsAccessStore.h"

#include "platform/SaveDialogs.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <filesystem>
#include <system_error>

DownloadsAccessStore::DownloadsAccessStore(SettingsStore *settings, SaveDialogs &dialogs, QString downloadsFolder)
    : m_settings(settings)
    , m_dialogs(dialogs)
    , m_downloadsFolder(std::move(downloadsFolder))
{
}

QString DownloadsAccessStore::bookmarkKey()
{
    return QStringLiteral("Velmorax.downloads-access-bookmark.v1");
}

QString DownloadsAccessStore::notGrantedText()
{
    return QStringLiteral("Downloads access was not granted.");
}

QString DownloadsAccessStore::requestMessage()
{
    return QStringLiteral(
        "Choose your Downloads folder once so Velmorax can save screenshots there without asking every time.");
}

QString DownloadsAccessStore::withAuthorizedDownloadsDirectory(const std::function<QString(const QString &)> &body)
{
    QString error;
    const std::optional<QString> folder = authorizedDownloadsDirectory(&error);
    if (!folder)
        return error;
    // A granted folder that was deleted since is made again.
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(*folder).toStdString()), code);
    if (code)
        return QString::fromLocal8Bit(code.message().c_str());
    return body(*folder);
}

std::optional<QString> DownloadsAccessStore::authorizedDownloadsDirectory(QString *error)
{
    if (const std::optional<QString> stored = storedDownloadsDirectory())
        return stored;
    const std::optional<QString> chosen = requestDownloadsDirectory();
    if (!chosen) {
        *error = notGrantedText();
        return std::nullopt;
    }
    storeBookmark(*chosen);
    return chosen;
}

std::optional<QString> DownloadsAccessStore::storedDownloadsDirectory()
{
    if (!m_settings->contains(bookmarkKey()))
        return std::nullopt;
    const QVariant value = m_settings->value(bookmarkKey());
    const QString path = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        m_settings->remove(bookmarkKey());
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

std::optional<QString> DownloadsAccessStore::requestDownloadsDirectory()
{
    const std::optional<QString> chosen = m_dialogs.chooseFolder(
        QStringLiteral("Allow Downloads Access"), requestMessage(), QStringLiteral("Allow"), m_downloadsFolder);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
}

void DownloadsAccessStore::storeBookmark(const QString &folder)
{
    m_settings->setValue(bookmarkKey(), folder);
}
