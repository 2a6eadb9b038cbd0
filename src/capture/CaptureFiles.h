#pragma once

#include "capture/CaptureError.h"
#include "capture/FileAccess.h"
#include "model/CaptureMode.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <variant>

// The files the capture engine makes: where they go, their names, and what
// a killed run left of them. Captures hold screen contents, so folders are created 0700 and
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

// Where a new file goes: its folder (made) and its name without the "-N"
// that a taken name gets, and without the extension. The file itself is
// made whole and only then given its name (ImageFileEncoder::writeNew,
// StagedFile), so no file of that name is ever empty or cut short.
struct FilePlace
{
    QString folder;
    QString baseName;
};

// The place of a new capture: the capture folder, made, and the capture's
// base name.
std::variant<FilePlace, CaptureFailure> capturePlace(const QString &cacheRoot, CaptureMode mode,
                                                     const QDateTime &localTime);
// The place of a new quick-action image.
std::variant<FilePlace, CaptureFailure> quickActionPlace(const QString &cacheRoot, const QDateTime &localTime);

// Removes what a run that was killed left in the capture folders: work
// files nobody writes any more, and the empty capture and quick-action files
// that earlier versions made to reserve a name before the picture was
// written (only regular, empty files under the engine's own names).
// Captures and everything else stay. Any thread.
void removeLeftovers(const QString &cacheRoot);

// True only for a capture file the engine made: a regular file (not a
// symbolic link) directly inside `folder` (the capture folder), named
// "Velmorax-" + mode + "-" + stamp (+ "-N") + ".png". Deletes of captures
// check it, since a file opened from the clipboard history is the user's own.
bool isOwnCaptureFile(const QUrl &url, const QString &folder);
// The same against the capture folder in the user's cache folder.
bool isOwnCaptureFile(const QUrl &url);

} // namespace CaptureFiles
