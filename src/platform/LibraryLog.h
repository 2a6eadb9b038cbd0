#pragma once

#include <QLoggingCategory>

#include <cstdio>

// What other libraries print (FFmpeg and its encoders, Tesseract, Leptonica,
// the video drivers, Qt and its plug-ins), and the tools the program runs
// (maim), is theirs, not the program's: a terminal shows only Velmorax's own
// warnings and errors. The libraries' messages go to the category
// "velmorax.libraries" at debug level, off unless the logging rules switch it on
// (QT_LOGGING_RULES="velmorax.libraries.debug=true"); their failures that
// matter reach the user through the program's own error paths.
class LibraryLog
{
public:
    static constexpr const char *categoryName = "velmorax.libraries";

    // The category the libraries' lines are forwarded to (one object in the
    // program, one in the media module; the rules apply to both by name).
    static const QLoggingCategory &category()
    {
        static const QLoggingCategory libraries(categoryName, QtInfoMsg);
        return libraries;
    }

    // Once, first in main(), before the application object and before any
    // other thread:
    // - the debug, info and warning messages of every logging category but
    //   Velmorax's own are off, Qt's "default" category (in which Qt
    //   Multimedia and others print) included; not when the rules already
    //   switch the libraries' category on, so that every library then prints
    //   as it would by itself. QT_LOGGING_CONF and QT_LOGGING_RULES are
    //   applied after these and win for what they name;
    // - what libraries write to the C library's standard error stream
    //   (fprintf(stderr, ...): video drivers, GLib, Tesseract) becomes lines
    //   of the libraries' category. The last 4 KiB of them that were left
    //   out, with the hidden warnings of Qt's default category, are the
    //   libraries' last words: when the program aborts, crashes, or is ended
    //   by a library's exit() while main() runs (Qt's X11 support ends the
    //   program so when its connection to the X server breaks), a line says
    //   which, and the last words are printed: a failed assertion, an
    //   uncaught exception or a library's fatal error says why it ended;
    // - a write to a socket or pipe whose reader has gone fails with EPIPE
    //   instead of ending the program by SIGPIPE;
    // - Qt's messages are written to terminal(). Writes straight to file
    //   descriptor 2 (the C library's own fatal errors, programs started by
    //   this one) still reach it.
    static void install();

    // The standard error the program was started with, for its own lines.
    static FILE *terminal();

    // Held by main() from install() on: its end marks the program's own end,
    // after which exit() says nothing.
    struct MainRun
    {
        MainRun() = default;
        MainRun(const MainRun &) = delete;
        MainRun &operator=(const MainRun &) = delete;
        ~MainRun();
    };
};
