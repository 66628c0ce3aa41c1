// The clock on Windows: the tick count, Sleep, and the multimedia timer at
// its finest period of 1 ms.
#include "platform/clock.h"

DWORD now_ms() { return GetTickCount(); }

void sleep_ms(DWORD ms) { Sleep(ms); }

void begin_fine_timer() { timeBeginPeriod(1); }

void end_fine_timer() { timeEndPeriod(1); }
