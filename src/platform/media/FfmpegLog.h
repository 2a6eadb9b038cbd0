#pragma once

// FFmpeg's log goes to LibraryLog's category at debug level, not to standard
// error: its encoders' statistics, its demuxers' notes and its hardware
// probes' failures, for Qt Multimedia's FFmpeg back end too, which shares the
// library. The lines keep FFmpeg's own level filter (av_log_get_level()) and
// its "[name @ address]" prefix, without colours.
class FfmpegLog
{
public:
    // Once per process; any thread. Later calls do nothing.
    static void install();
};
