/*
 * Points descriptor 2 at a temporary file while the object lives, then reads it back in text(),
 * which the destructor also calls.
 */
#include "support/StandardErrorCapture.h"

#include <cstdio>

#include <unistd.h>

namespace testsupport {

StandardErrorCapture::StandardErrorCapture()
{
    if (!m_file.open())
        return;
    // Flushing first sends anything buffered before the capture to the real stderr.
    std::fflush(stderr);
    m_saved = ::dup(2);
    ::dup2(m_file.handle(), 2);
}

StandardErrorCapture::~StandardErrorCapture()
{
    text();
}

QByteArray StandardErrorCapture::text()
{
    if (m_saved >= 0) {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
        m_file.seek(0);
        m_text = m_file.readAll();
    }
    return m_text;
}

} // namespace testsupport
