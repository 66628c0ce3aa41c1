// The yardstick of the program's cost at rest: the least a poller of the
// joystick service can do. Every 100 ms it asks joystick ID for its hat
// (joyGetPosEx, in hundredths of a degree) and its buttons (joyGetPos), the
// two queries of the program's pass through the service, and sleeps; it
// watches nothing, sends nothing and asks nothing else. It runs beside the
// program until it is killed, and writes "ready" once it has read the stick.
//
//     bare_poller.exe ID
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_poller ID\n");
        return 2;
    }
    UINT id = static_cast<UINT>(std::atoi(argv[1]));
    bool told = false;
    for (;;) {
        JOYINFOEX ex;
        std::memset(&ex, 0, sizeof ex);
        ex.dwSize = sizeof ex;
        ex.dwFlags = JOY_RETURNPOV | JOY_RETURNPOVCTS;
        MMRESULT hat = joyGetPosEx(id, &ex);
        JOYINFO buttons;
        MMRESULT pos = joyGetPos(id, &buttons);
        if (!told && hat == JOYERR_NOERROR && pos == JOYERR_NOERROR) {
            std::printf("ready\n");
            std::fflush(stdout);
            told = true;
        }
        Sleep(100);
    }
}
