#pragma once

#include <QString>

#include <functional>

// The account database's files: the database and the write-ahead log, its
// index and the rollback journal SQLite keeps beside it. They hold the token
// signing secret and the password hashes, so they must belong to the user the
// server runs as and be readable by no one else.
//
// SQLite makes, opens, deletes and makes again the files beside the database
// by their names, at moments of its own (the first write, a new connection,
// the last one closing), and opens a file it finds at such a name as its own:
// a log or journal another user made there would give them what the server
// writes, or put pages of theirs into the database. So no one else may make
// files in the database's folder at all, and no one else may move that
// folder or one above it: the folder is refused unless only the running user
// and root can write it, and every folder above must be theirs too and, when
// others may write it, sticky (others cannot move what is not theirs).
namespace DatabaseFiles {

// The names SQLite gives the companion files: the database's path and these.
inline constexpr const char *companionSuffixes[] = {"-wal", "-shm", "-journal"};

// Before SQLite opens path, and before anything is made: walks the path as
// given, from / and one name at a time, without letting the system follow a
// link, and refuses a folder on the way that is another user's (naming the
// owner) or that others could change as above, before anything in it is
// looked at. A symbolic link to a folder is followed only when it is the
// running user's or root's, in a folder that passed, and its target is
// walked the same way. Refuses a database or companion file that belongs to
// another user, a symbolic link at any of their paths and a file with other
// names (hard links). Once everything that exists passed, makes the missing
// folders (0700) and a missing database (0600) through the descriptors
// checked, and sets the files that are there to 0600; *exposed tells
// whether any of them could be read or written by other users until then.
// *resolved is the database's path with no links on the way, the one SQLite
// is to open.
bool makePrivate(const QString &path, QString *resolved, bool *exposed, QString *error);

// Runs, when set, right after makePrivate() succeeded and before SQLite
// opens the database: tests act there as another user racing the server.
void setBeforeOpenHook(std::function<void(const QString &resolved)> hook);
void beforeOpen(const QString &resolved);

} // namespace DatabaseFiles
