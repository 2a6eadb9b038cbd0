#pragma once

#include "platform/Scheduler.h"

#include <QObject>

#include <functional>

// Hands the memory a burst of work freed (captures, exports, text
// recognition: pictures of tens of megabytes each) back to the system once
// the program has been quiet for a moment. During the burst the freed
// pictures stay with the C library, so the next capture reuses them without
// the system clearing new pages; afterwards the resident program shrinks to
// what it holds. Qt's shared pixmap cache (icons scaled for buttons and
// window frames, the style's pieces) is let go at the same moment: it ages
// its pictures on a 30 s timer that would otherwise wake the quiet program.
// Nothing is scheduled while nothing happens. Main thread.
class MemoryReleaser : public QObject
{
    Q_OBJECT

public:
    using Release = std::function<void()>;

    // How long the program must be quiet before the release.
    static constexpr int quietMs = 2000;

    // release: what gives the memory back (releaseQuietMemory when empty).
    explicit MemoryReleaser(Scheduler *scheduler, Release release = {}, QObject *parent = nullptr);

    // Work that may have freed large pictures happened now: the release
    // comes quietMs after the last such moment, once per burst.
    void noteActivity();

    // Empties Qt's pixmap cache, which also stops its ageing timer, then
    // hands the C library's free memory back to the system.
    static void releaseQuietMemory();

private:
    Scheduler *m_scheduler;
    Release m_release;
    Scheduler::Ticket m_pending = 0;
};
