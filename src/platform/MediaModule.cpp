#include "platform/MediaModule.h"

#include "platform/CryptoLibrary.h"
#include "platform/MediaComponents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

Q_LOGGING_CATEGORY(lcMediaModule, "velmorax.media", QtWarningMsg)

MediaModule::MediaModule(QString path, Loader loader) : m_path(std::move(path)), m_loader(std::move(loader)) {}

MediaModule::~MediaModule()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString MediaModule::pathIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("lib/velmorax_media.so"));
}

QString MediaModule::runningProgramPath()
{
    return pathIn(QCoreApplication::applicationDirPath());
}

QString MediaModule::failureText(const QString &reason)
{
    return QStringLiteral("The media module could not be loaded: %1").arg(reason);
}

void MediaModule::load()
{
    QMutexLocker lock(&m_mutex);
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { finish(m_loader(m_path)); });
}

std::optional<MediaModule::Loaded> MediaModule::ready() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

MediaModule::Loaded MediaModule::wait()
{
    load();
    QMutexLocker lock(&m_mutex);
    while (!m_loaded)
        m_ended.wait(&m_mutex);
    return *m_loaded;
}

void MediaModule::whenLoaded(QObject *context, std::function<void(const Loaded &)> then)
{
    load();
    QMutexLocker lock(&m_mutex);
    m_waiting.emplace_back(context, std::move(then));
    if (m_loaded)
        QMetaObject::invokeMethod(&m_home, [this] { deliver(); }, Qt::QueuedConnection);
}

void MediaModule::finish(const Loaded &loaded)
{
    QMutexLocker lock(&m_mutex);
    m_loaded = loaded;
    m_ended.wakeAll();
    // Dropped when this object goes first.
    QMetaObject::invokeMethod(&m_home, [this] { deliver(); }, Qt::QueuedConnection);
}

void MediaModule::deliver()
{
    QMutexLocker lock(&m_mutex);
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    const Loaded loaded = *m_loaded;
    lock.unlock();
    for (auto &[context, then] : waiting) {
        if (context)
            then(loaded);
    }
}

MediaModule::Loaded MediaModule::loadFrom(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {nullptr, QStringLiteral("%1 does not exist").arg(path)};
    // libssh, which FFmpeg brings, sets libgcrypt up as it loads unless that is done.
    CryptoLibrary::prepare();
    // Every symbol is bound now, so a module that does not fit this program
    // fails here with the loader's reason instead of at its first call.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return {nullptr, library.errorString()};
    using Entry = MediaComponents *(*)(int);
    const auto entry = reinterpret_cast<Entry>(library.resolve(MediaComponents::kEntryPoint));
    if (!entry)
        return {nullptr, QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(MediaComponents::kEntryPoint))};
    MediaComponents *components = entry(MediaComponents::kInterfaceVersion);
    if (!components)
        return {nullptr, QStringLiteral("%1 was built for another version of Velmorax").arg(path)};
    // The library object goes; the module stays loaded for the rest of the run.
    return {components, QString()};
}
