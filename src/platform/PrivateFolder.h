#pragma once

#include <QString>

// Folders of the user's own files (captures, update packages): every level
// this program owns is mode 0700, whoever made it and with whatever mode.
namespace PrivateFolder {

// Makes folder, with every missing folder above it, mode 0700; the folders
// from ownRoot down to folder that were already there are tightened to 0700
// when they are this user's. Folders above ownRoot that exist keep their
// modes (the user's cache folder may be shared with other programs).
// ownRoot is folder or a folder above it; otherwise only folder counts as
// owned. False with the system's reason ("Permission denied: <path>") when a
// folder cannot be made.
bool make(const QString &folder, const QString &ownRoot, QString *error = nullptr);

// Tightens the folders from ownRoot down to folder that exist, as make()
// does, without making any.
void tighten(const QString &folder, const QString &ownRoot);

} // namespace PrivateFolder
