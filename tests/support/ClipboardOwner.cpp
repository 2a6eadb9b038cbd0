/*
 * Starts another X client and waits until it owns the CLIPBOARD selection, which it checks by
 * polling the selection's owner window on a separate XCB connection. The destructor ends the
 * process, and lines() splits the process's standard output into whole lines.
 */
#include "support/ClipboardOwner.h"

#include "support/GenerousWaits.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

quint32 clipboardOwnerWindow()
{
    // Returns XCB_NONE if the connection, the atom lookup or the owner query fails; the connection
    // is disconnected on every path, error or not.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_window_t owner = XCB_NONE;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t *reply =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            owner = reply ? reply->owner : XCB_NONE;
            std::free(reply);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owner;
}

ClipboardOwner::ClipboardOwner(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    // Read before the start so that a window that already owned the clipboard is not taken as the
    // new program's.
    const quint32 before = clipboardOwnerWindow();
    // xclip tells every request on its error output.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(VELMORAX_TEST_WAIT_MS))
        return;
    if (!input.isEmpty()) {
        m_process.write(input);
        m_process.waitForBytesWritten(VELMORAX_TEST_WAIT_MS);
    }
    // xclip reads its input to the end before it takes the clipboard; the
    // helper stays until its input closes, so only xclip gets an end here.
    if (program.endsWith(QLatin1String("xclip"))) {
        m_endsWithInput = false;
        m_process.closeWriteChannel();
    }
    QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        const quint32 now = clipboardOwnerWindow();
        // Success needs a real owner that differs from the earlier one; the loop also stops if the
        // process exits, and owns() then stays false.
        if (now != XCB_NONE && now != before) {
            m_owns = true;
            return;
        }
        QThread::msleep(10);
    }
}

ClipboardOwner::~ClipboardOwner()
{
    m_process.closeWriteChannel();
    // Helpers get up to 2000 ms to end once their input closes; xclip, or a helper that does not
    // end in time, is killed.
    if (!m_endsWithInput || !m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList ClipboardOwner::xclipArguments(const QStringList &arguments)
{
    return QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                       QStringLiteral("-i")}
        + arguments;
}

QStringList ClipboardOwner::lines()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    // Only lines ending in a newline move to m_lines, and a trailing partial line waits in
    // m_pending: "a\nb" adds "a" and keeps "b".
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
    return m_lines;
}
