#include "platform/media/FfmpegLog.h"

#include "platform/LibraryLog.h"

#include <QByteArray>

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// FFmpeg prints a line in pieces (a prefix, then the rest): the pieces of
// each thread are gathered until the line ends.
void forward(void *context, int level, const char *format, va_list arguments)
{
    if (level > av_log_get_level() || !LibraryLog::category().isDebugEnabled())
        return;
    thread_local int printPrefix = 1;
    thread_local QByteArray pending;
    char piece[1024];
    va_list copy;
    va_copy(copy, arguments);
    // A longer piece is cut at the buffer's end.
    av_log_format_line2(context, level, format, copy, piece, int(sizeof piece), &printPrefix);
    va_end(copy);
    pending += piece;
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        if (end > 0)
            qCDebug(LibraryLog::category()).noquote() << QString::fromUtf8(pending.first(end));
        pending.remove(0, end + 1);
    }
}

} // namespace

void FfmpegLog::install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forward); });
}
