#pragma once

#include <QString>

#include <optional>

// A new file that gets its name only once it is whole: nobody, and no later
// start, finds a file under that name that is empty or cut short, whatever
// stops the writing (a full disk, a crash, a kill).
//
// Written through handle(), the file has no name at all where the file
// system allows it (O_TMPFILE), so a kill leaves nothing behind. Otherwise,
// and for a program that writes it by its path, it is a hidden work file in
// the same folder (".velmorax-writing-XXXXXX" + suffix), locked (flock(2))
// for as long as this object has it; removeAbandoned() takes away the ones
// nobody holds any more. publish() then links the file under the first
// free name: the name appears at once and whole, and a file already there is
// never replaced. Any thread; one object is used by one thread at a time.
class StagedFile
{
public:
    enum class Naming {
        // No name until publish() where the file system allows it.
        whenPublished,
        // A work file from the start, for a program that writes it by path().
        workFile,
    };

    // Starts the file in folder (which must exist): mode 0600 when ownerOnly,
    // else 0666 less the umask. suffix ends the work file's name (".png").
    StagedFile(const QString &folder, const QString &suffix, bool ownerOnly, Naming naming);
    // Closes the file; a work file that was not published is removed.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why the file could not be started or published, in the system's words
    // with the path ("No space left on device: /home/…/file").
    QString errorString() const { return m_error; }
    // Open for reading and writing, until this object goes.
    int handle() const { return m_fd; }
    // The work file's path; empty for a file without a name.
    QString path() const { return m_workPath; }

    // Gives the whole file its name: folder/baseName + "." + extension, or,
    // while that is taken, with "-2", "-3", … before the extension. Waits
    // for the data to reach the disk first when durable. The path it got, or
    // nothing (see errorString()); a file of that name is never replaced.
    std::optional<QString> publish(const QString &baseName, const QString &extension, bool durable);

    // True for the names of work files.
    static bool isWorkFileName(const QString &fileName);
    // Removes the work files in folder that no running program holds: what
    // a program that was killed left. Anything else stays.
    static void removeAbandoned(const QString &folder);

private:
    bool fail(int error, const QString &path);
    // Links the file as target: 0, or errno.
    int linkAs(const QString &target) const;

    QString m_folder;
    QString m_workPath;
    QString m_error;
    int m_fd = -1;
    bool m_published = false;
};
