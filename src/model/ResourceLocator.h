#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The program's one way to find its resource files (wallpapers, device-frame
// overlays, sounds). Linux has no application bundles, so folders stand in:
//  - the main bundle is the program folder (the executable's folder); its
//    resource folder is "resources" inside it (build/bin/resources);
//  - a resource bundle is a folder named "Velmorax_Velmorax.bundle" in one of
//    the candidate folders, holding <subdirectory>/<name>.<extension>;
//  - when run from a checkout, the build's resources folder
//    ("build/bin/resources") and the source tree's "resources" folder below
//    the current directory are searched last.
// Search order: every bundle with every subdirectory form before any folder;
// within each, the subdirectory as given before its other form (with the
// leading "Resources/" removed, or put in front). Nothing is cached: every
// call looks at the file system as it is. Safe to call from any thread.
namespace ResourceLocator {

// The places the search starts from. Empty strings stand for "none".
struct Roots
{
    QString programFolder;    // the main bundle: the folder of the executable
    QString executableFolder; // the folder holding the executable
    QString currentDirectory;

    // The running program's roots: applicationDirPath() and the current
    // directory. Without an application object the program folder is empty.
    static Roots running();
    // Roots of a program installed in programFolder, run from currentDirectory
    // (the program folder when empty).
    static Roots forProgram(const QString &programFolder, const QString &currentDirectory = {});
};

// The file URL of the first match, or an empty QUrl when the resource exists
// nowhere. subdirectory may be empty (the top level only).
QUrl url(const QString &name, const QString &extension, const QString &subdirectory = {});
QUrl url(const QString &name, const QString &extension, const QString &subdirectory,
         const Roots &roots);

// Replaces the running program's roots for every later url() call without
// explicit roots (tests point the catalogues at the build's resources);
// std::nullopt restores the running program's roots.
void overrideRoots(const std::optional<Roots> &roots);

// The subdirectory forms tried in each bundle and folder, in order; an absent
// or empty subdirectory gives one null string (the top level).
QStringList subdirectoryCandidates(const QString &subdirectory);
// Folders searched directly, in order, each once.
QStringList candidateResourceDirectories(const Roots &roots);
// Bundle folders searched first, in order: the main bundle's resource folder,
// then every resource bundle that exists.
QStringList candidateBundleResourceFolders(const Roots &roots);

} // namespace ResourceLocator
