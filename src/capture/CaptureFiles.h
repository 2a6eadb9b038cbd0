#pragma once

#include "capture/CaptureError.h"
#include "capture/FileAccess.h"
#include "model/CaptureMode.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <variant>

// The files the capture engine makes: where they go, their names, and their
// reservation. Captures hold screen contents, so folders are created 0700 and
// files 0600, whatever the umask. Safe on any thread.
namespace CaptureFiles {

// The local date-time stamp of every file name the engine makes,
// "yyyy-MM-dd-HH-mm-ss", in ASCII digits of the Gregorian calendar.
QString fileStamp(const QDateTime &localTime);
// "HH:mm" of the capture-history titles.
QString displayStamp(const QDateTime &localTime);

// The capture folder: cacheRoot + "/Velmorax" (cacheRoot is the user's
// generic cache folder in the program).
QString captureFolder(const QString &cacheRoot);
// Its "QuickActions" subfolder.
QString quickActionFolder(const QString &cacheRoot);
// The user's generic cache folder.
QString defaultCacheRoot();

// "Velmorax-" + the mode's display name with "-" for " " + "-" + stamp, without
// extension.
QString captureBaseName(CaptureMode mode, const QDateTime &localTime);
// "Velmorax-Quick-" + stamp, without extension.
QString quickActionBaseName(const QDateTime &localTime);

// Creates folder (and its parents) when missing; folders it creates get mode
// 0700, and the folders from ownRoot down to folder that were there already
// are tightened to 0700 (PrivateFolder). An existing folder is no error.
std::variant<QString, CaptureFailure> makeFolder(const QString &folder, const QString &ownRoot);

// Creates and reserves a new empty file folder/baseName + suffix + "." + extension,
// mode 0600, with O_CREAT|O_EXCL: suffix is "" first, then "-2", "-3"… while
// a file of that name exists, so two captures in one second never share a
// file. Returns the path, or why no file could be made.
std::variant<QString, CaptureFailure> reserveUniqueFile(const QString &folder, const QString &baseName,
                                                        const QString &extension,
                                                        FileAccess access = FileAccess::ownerOnly);

// The capture file of a new capture: the folder made, a file reserved.
std::variant<QString, CaptureFailure> makeCapturePath(const QString &cacheRoot, CaptureMode mode,
                                                      const QDateTime &localTime);
// The file of a new quick-action image.
std::variant<QString, CaptureFailure> makeQuickActionPath(const QString &cacheRoot, const QDateTime &localTime);

// True only for a capture file the engine made: a regular file (not a
// symbolic link) directly inside `folder` (the capture folder), named
// "Velmorax-" + mode + "-" + stamp (+ "-N") + ".png". Deletes of captures
// check it, since a file opened from the clipboard history is the user's own.
bool isOwnCaptureFile(const QUrl &url, const QString &folder);
// The same against the capture folder in the user's cache folder.
bool isOwnCaptureFile(const QUrl &url);

// Removes a reserved file that nothing filled (a regular, empty file, not a
// symbolic link); anything written stays.
void removeIfEmpty(const QString &path);

} // namespace CaptureFiles
