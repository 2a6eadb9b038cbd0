#pragma once

#include <QString>
#include <QUrl>

// The files the capture engine makes itself, and the test that tells them
// from the user's own files (a file opened from the clipboard history may be
// shown in the editor too, and must never be deleted by us).
namespace CaptureFiles {

// The "Velmorax" folder under the user's cache folder, where captures go.
QString cacheFolder();

// True only for a capture file we made: a regular file (not a symbolic link),
// directly inside `folder`, named "Velmorax-" + mode + "-" + date stamp
// ".png" (an added "-N" before ".png" for a second capture in the same second).
bool isOwnCaptureFile(const QUrl &url, const QString &folder);
// The same against cacheFolder().
bool isOwnCaptureFile(const QUrl &url);

} // namespace CaptureFiles
