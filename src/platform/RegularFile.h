#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files read at start that the user, or anything with access to their
// folder, may have replaced with something else: a FIFO whose open would
// wait for a writer for ever, a device that never ends, a file far larger
// than any the program writes. Such a file is looked at before it is opened,
// and never opened in a way that can block. Safe on any thread.
namespace RegularFile {

enum class Refusal {
    missing,    // nothing there (a dangling symbolic link included)
    notRegular, // a FIFO, a folder, a device, a socket
    tooLarge,   // more than the caller's bound
    unreadable, // the system refused to look at it or to read it
};

// Why the file at path (symbolic links followed) is not a regular file of
// at most maximumBytes, or nothing when it is. Only looks (stat(2)): never
// opens it.
std::optional<Refusal> check(const QString &path, qint64 maximumBytes);

// The bytes of the regular file at path, of at most maximumBytes; otherwise
// nothing, and *refusal says why. The open does not wait, and what was
// opened is checked again, so a file swapped for a FIFO in between is
// refused as well.
std::optional<QByteArray> read(const QString &path, qint64 maximumBytes, Refusal *refusal);

// The reason in a few words, to follow a file's name: "is not a regular
// file", "is too large", "cannot be read" ("does not exist" for missing).
const char *describe(Refusal refusal);

} // namespace RegularFile
