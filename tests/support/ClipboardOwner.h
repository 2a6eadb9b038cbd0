#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// Another X client holding the clipboard: a program started with its
// arguments (and `input` on its standard input), waited for until it owns the
// CLIPBOARD selection. Its standard input is closed and the program ended
// when the owner goes out of scope.
//
// xclip:  ClipboardOwner::xclip({"-t", "image/png", path})
// helper: ClipboardOwner(SELECTION_OWNER, {"silent"})
class ClipboardOwner
{
public:
    ClipboardOwner(const QString &program, const QStringList &arguments, const QByteArray &input = {});
    ~ClipboardOwner();

    // xclip holding `input` (or the file named in `arguments`) on the clipboard.
    static QStringList xclipArguments(const QStringList &arguments);

    bool owns() const { return m_owns; }
    // Every line it has printed so far.
    QStringList lines();

private:
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    bool m_owns = false;
    // The helpers end when their input closes; xclip is stopped.
    bool m_endsWithInput = true;
};

// The CLIPBOARD selection's owner window, asked on a connection of its own.
quint32 clipboardOwnerWindow();
