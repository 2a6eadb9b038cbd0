/*
 * Finds a resource file by name, extension and subdirectory by probing a fixed order of folders
 * worked out from Roots. The resource folders of bundles are tried first: the main bundle's
 * "resources" folder, then any existing named ".bundle" folder beside a candidate directory. After
 * them come the candidate directories themselves. Each subdirectory is tried both with and without
 * the "Resources/" prefix. The roots come from the running application unless overrideRoots has
 * set them; a mutex guards that override.
 */
#include "model/ResourceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace ResourceLocator {

namespace {

const QString &resourceBundleName()
{
    static const QString name = QStringLiteral("Velmorax_Velmorax");
    return name;
}

const QString &resourcesPrefix()
{
    static const QString prefix = QStringLiteral("Resources/");
    return prefix;
}

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<Roots> &overriddenRoots()
{
    static std::optional<Roots> roots;
    return roots;
}

// The key under which two spellings of one folder count as the same folder.
QString standardizedPath(const QString &path)
{
    // absoluteFilePath resolves a relative path against the current directory, and cleanPath
    // removes "." and "..". Symlinks are not resolved, so a linked folder and its target count as
    // two folders.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The first occurrence of each key wins; order is kept.
QStringList uniquedByPath(const QStringList &paths)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString key = standardizedPath(path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(path);
    }
    return result;
}

// Appends one path component (which may itself hold slashes) without
// cleaning the path: "." and ".." stay as they are.
QString appendComponent(const QString &folder, QString component)
{
    // Trailing slashes are stripped, so appendComponent("/x/", "res/") gives "/x/res". A component
    // made only of slashes becomes empty and leaves the folder unchanged.
    while (component.endsWith(QLatin1Char('/')))
        component.chop(1);
    if (component.isEmpty())
        return folder;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + component;
    return folder + QLatin1Char('/') + component;
}

QString fileName(const QString &name, const QString &extension)
{
    return name + QLatin1Char('.') + extension;
}

// The main bundle's resource folder, when the program folder has one.
QString mainBundleResourceFolder(const Roots &roots)
{
    if (roots.programFolder.isEmpty())
        return {};
    const QString folder = appendComponent(roots.programFolder, QStringLiteral("resources"));
    // Only an existing directory counts; the empty string means the main bundle has no resource
    // folder.
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

Roots Roots::running()
{
    Roots roots;
    // Without a QCoreApplication both program folders stay empty, so only folders derived from the
    // current directory are searched.
    if (QCoreApplication::instance()) {
        roots.programFolder = QCoreApplication::applicationDirPath();
        roots.executableFolder = roots.programFolder;
    }
    roots.currentDirectory = QDir::currentPath();
    return roots;
}

Roots Roots::forProgram(const QString &programFolder, const QString &currentDirectory)
{
    Roots roots;
    roots.programFolder = programFolder;
    roots.executableFolder = programFolder;
    // An empty current directory falls back to the program folder.
    roots.currentDirectory = currentDirectory.isEmpty() ? programFolder : currentDirectory;
    return roots;
}

QStringList subdirectoryCandidates(const QString &subdirectory)
{
    // One null form, so appendComponent leaves the folder as it is and the file is looked for
    // directly inside it.
    if (subdirectory.isEmpty())
        return {QString()};

    QStringList forms{subdirectory};
    // "Resources/icons" gives the forms "Resources/icons" then "icons"; "icons" gives "icons" then
    // "Resources/icons".
    if (subdirectory.startsWith(resourcesPrefix())) {
        QString rest = subdirectory.mid(resourcesPrefix().size());
        if (rest.isNull())
            rest = QLatin1String(""); // "Resources/" leaves the empty form, not the absent one
        forms.append(rest);
    } else {
        forms.append(resourcesPrefix() + subdirectory);
    }

    // Keyed by text; the absent form counts as the empty text.
    QStringList result;
    QSet<QString> seen;
    for (const QString &form : forms) {
        const QString key = form.isNull() ? QString(QLatin1String("")) : form;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(form);
    }
    return result;
}

QStringList candidateResourceDirectories(const Roots &roots)
{
    QStringList folders;
    const QString resources = mainBundleResourceFolder(roots);
    if (!resources.isEmpty())
        folders.append(resources);
    if (!roots.executableFolder.isEmpty())
        folders.append(roots.executableFolder);
    if (!roots.programFolder.isEmpty()) {
        // The parent of the normalized program folder, so "/opt/app/bin" gives "/opt/app".
        QString parent = QFileInfo(standardizedPath(roots.programFolder)).path();
        folders.append(parent);
    }
    if (!roots.currentDirectory.isEmpty()) {
        // These are tried in order: the current directory, then its build/bin/resources, then its
        // resources.
        folders.append(roots.currentDirectory);
        folders.append(appendComponent(roots.currentDirectory, QStringLiteral("build/bin/resources")));
        folders.append(appendComponent(roots.currentDirectory, QStringLiteral("resources")));
    }
    // When the current directory equals the program folder, the later duplicate is dropped and the
    // earlier position kept.
    return uniquedByPath(folders);
}

QStringList candidateBundleResourceFolders(const Roots &roots)
{
    // Each bundle is named by its own folder; the main bundle is the program
    // folder, whose resources live in its "resources" folder.
    struct Bundle
    {
        QString folder;
        QString resourceFolder;
    };
    QList<Bundle> bundles;
    // The main bundle always comes first, even when it has no resource folder.
    if (!roots.programFolder.isEmpty())
        bundles.append({roots.programFolder, mainBundleResourceFolder(roots)});

    QStringList bundleFolders;
    for (const QString &directory : candidateResourceDirectories(roots))
        bundleFolders.append(appendComponent(directory, resourceBundleName() + QStringLiteral(".bundle")));
    for (const QString &folder : uniquedByPath(bundleFolders)) {
        if (QFileInfo(folder).isDir())
            bundles.append({folder, folder});
    }

    QStringList result;
    QSet<QString> seen;
    for (const Bundle &bundle : bundles) {
        // Keyed by the bundle folder, not its resource folder, so a ".bundle" folder that is the
        // program folder itself is listed only once, as the main bundle.
        const QString key = standardizedPath(bundle.folder);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A bundle without a resource folder finds nothing, but keeps its place.
        if (!bundle.resourceFolder.isEmpty())
            result.append(bundle.resourceFolder);
    }
    return result;
}

QUrl url(const QString &name, const QString &extension, const QString &subdirectory, const Roots &roots)
{
    const QStringList forms = subdirectoryCandidates(subdirectory);
    const QString file = fileName(name, extension);

    // Bundle resource folders are searched before plain directories. Within each folder the
    // subdirectory forms are tried in order, and the first existing path wins.
    for (const QString &resourceFolder : candidateBundleResourceFolders(roots)) {
        for (const QString &form : forms) {
            const QString path = appendComponent(appendComponent(resourceFolder, form), file);
            if (QFileInfo::exists(path))
                return QUrl::fromLocalFile(path);
        }
    }
    for (const QString &directory : candidateResourceDirectories(roots)) {
        for (const QString &form : forms) {
            // Any existing entry counts, folders included.
            const QString path = appendComponent(appendComponent(directory, form), file);
            if (QFileInfo::exists(path))
                return QUrl::fromLocalFile(path);
        }
    }
    return {};
}

QUrl url(const QString &name, const QString &extension, const QString &subdirectory)
{
    // The roots are copied under the lock, and the lock is released before the filesystem probing,
    // so overrideRoots never waits on a search.
    std::optional<Roots> roots;
    {
        QMutexLocker locker(&overrideMutex());
        roots = overriddenRoots();
    }
    return url(name, extension, subdirectory, roots ? *roots : Roots::running());
}

void overrideRoots(const std::optional<Roots> &roots)
{
    QMutexLocker locker(&overrideMutex());
    // Passing nullopt makes later lookups use the running application's roots again.
    overriddenRoots() = roots;
}

} // namespace ResourceLocator
