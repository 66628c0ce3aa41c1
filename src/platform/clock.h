// The program's clock: the time in milliseconds, a sleep, and the fine
// timer that short waits need on Windows. Each platform implements it
// (Windows: its tick count, Sleep and the multimedia timer; Linux: the
// monotonic clock and nanosleep; the tests: a scripted clock).
#pragma once
#include "platform.h"

// Milliseconds on a clock that only goes forward; it wraps after 49.7 days,
// so the program compares differences, never two readings.
DWORD now_ms();

// Sleeps for `ms` milliseconds.
void sleep_ms(DWORD ms);

// Asks for waits as fine as a millisecond, until end_fine_timer. Windows'
// default timer makes a short wait last about 15.6 ms; elsewhere waits are
// as fine as asked already, and these do nothing. The two come in pairs,
// except that a run may hold the fine timer until it ends.
void begin_fine_timer();
void end_fine_timer();
