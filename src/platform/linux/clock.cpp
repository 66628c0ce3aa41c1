// The clock on Linux: the monotonic clock and nanosleep, which sleeps as
// finely as asked, so that there is no timer to hold.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

DWORD now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wraps as Windows' tick count does, after 49.7 days.
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return static_cast<DWORD>(ms);
}

void sleep_ms(DWORD ms) {
    timespec wait = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&wait, &wait) < 0 && errno == EINTR) {
    }
}

void begin_fine_timer() {}

void end_fine_timer() {}
