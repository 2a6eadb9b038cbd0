#pragma once

#include <QString>

// The account database's files: the database and the write-ahead log, its
// index and the rollback journal SQLite keeps beside it. They hold the token
// signing secret and the password hashes, so they must belong to the user the
// server runs as and be readable by no one else, and so must the folder they
// live in keep others from putting files of their own in their place.
namespace DatabaseFiles {

// The names SQLite gives the companion files: the database's path and these.
inline constexpr const char *companionSuffixes[] = {"-wal", "-shm", "-journal"};

// Before SQLite opens path: refuses a folder, database or companion file that
// belongs to another user (naming the owner), a symbolic link at any of their
// paths and a folder others may write that is not sticky. Creates a missing
// database 0600 and sets the files that are there to 0600; *exposed tells
// whether any of them could be read or written by other users until then.
bool makePrivate(const QString &path, bool *exposed, QString *error);

// After SQLite opened path: the companion files it made or took are still
// the running user's own regular files (none was put there in between).
bool checkCompanions(const QString &path, QString *error);

} // namespace DatabaseFiles
