#pragma once

#include <QByteArray>
#include <QTemporaryFile>

namespace testsupport {

// Everything written to file descriptor 2 while it lives: by this process
// (the C library's stderr included) and by the programs it starts that
// inherit it.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();

    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    bool capturing() const { return m_saved >= 0; }

    // Ends the capture (once) and gives what was written.
    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QByteArray m_text;
};

} // namespace testsupport
