// The clock on Windows: the performance counter in milliseconds (the tick
// count moves in steps of about 15.6 ms, too coarse for a tap's length),
// Sleep, and the multimedia timer at its finest period of 1 ms.
#include "platform/clock.h"

DWORD now_ms() {
    static const LONGLONG per_second = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    // In two parts, so that the product cannot overflow however long the
    // system runs; the result wraps as the tick count does.
    LONGLONG seconds = count.QuadPart / per_second;
    LONGLONG rest = count.QuadPart % per_second;
    return static_cast<DWORD>(seconds * 1000 + rest * 1000 / per_second);
}

void sleep_ms(DWORD ms) { Sleep(ms); }

void begin_fine_timer() { timeBeginPeriod(1); }

void end_fine_timer() { timeEndPeriod(1); }
