/*
 * Clock::system() hands out one shared SystemClock, built on first use.
 */
#include "platform/Clock.h"

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
