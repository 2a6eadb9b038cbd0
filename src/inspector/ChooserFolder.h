#pragma once

#include <QStandardPaths>
#include <QString>

// Where one of the sidebar's file choosers opens: the folder of the file
// last chosen in it during this run (while that folder exists), else the
// user's folder for its kind of file (Pictures for photos, Videos for
// videos), else the home folder. As the save dialog does, it remembers for
// the run only: a new run starts in the kind's folder again.
class ChooserFolder
{
public:
    explicit ChooserFolder(QStandardPaths::StandardLocation kind);

    QString startFolder() const;
    // Notes the folder of a chosen file for the next opening.
    void remember(const QString &chosenFile);

private:
    QStandardPaths::StandardLocation m_kind;
    QString m_lastFolder;
};
