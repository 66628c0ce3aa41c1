// Off Windows the program is built against these declarations: the few Win32
// types and constants the program's logic uses, the keyboard's input record
// (checked by the native tests), and the joystick service, with the layouts
// that the real ones have. Only the stand-in of the native tests implements
// the service's functions (standin/), for stick_winmm.cpp; the Linux program
// reads its sticks through stick.h alone. The clock, stopping and the
// transition lock are the program's own (clock.h, stop_handler.h,
// transition_lock.h).
#pragma once
#include <cstdint>

#define WINAPI

typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef UINT MMRESULT;

// Virtual-key codes.
const int VK_PRIOR = 0x21;
const int VK_NEXT = 0x22;
const int VK_HOME = 0x24;
const int VK_LEFT = 0x25;
const int VK_UP = 0x26;
const int VK_RIGHT = 0x27;
const int VK_DOWN = 0x28;

// Keyboard input synthesis: the records alone, which the native tests
// check (src/platform/win/key_input.cpp); the program's keyboard is
// platform_extras.h's send_key_event.
const DWORD INPUT_MOUSE = 0;
const DWORD INPUT_KEYBOARD = 1;
const DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
const DWORD KEYEVENTF_KEYUP = 0x0002;
const DWORD KEYEVENTF_SCANCODE = 0x0008;

struct MOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct KEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};

struct HARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
};

struct INPUT {
    DWORD type;
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
};

// Joystick service.
const MMRESULT JOYERR_NOERROR = 0;
const MMRESULT JOYERR_PARMS = 165;
const MMRESULT JOYERR_UNPLUGGED = 167;
const UINT JOYCAPS_HASPOV = 0x0010;
const DWORD JOY_RETURNPOV = 0x00000040;
const DWORD JOY_RETURNPOVCTS = 0x00000200;
const WORD JOY_POVCENTERED = 0xFFFF;
const int MAXPNAMELEN = 32;
const int MAX_JOYSTICKOEMVXDNAME = 260;

struct JOYCAPSA {
    WORD wMid;
    WORD wPid;
    CHAR szPname[MAXPNAMELEN];
    UINT wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
    UINT wNumButtons;
    UINT wPeriodMin, wPeriodMax;
    UINT wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
    UINT wCaps;
    UINT wMaxAxes, wNumAxes, wMaxButtons;
    CHAR szRegKey[MAXPNAMELEN];
    CHAR szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
};

struct JOYINFOEX {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1, dwReserved2;
};

struct JOYINFO {
    UINT wXpos, wYpos, wZpos;
    UINT wButtons;
};

UINT WINAPI joyGetNumDevs();
MMRESULT WINAPI joyConfigChanged(DWORD dwFlags);
MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, JOYCAPSA* pjc, UINT cbjc);
MMRESULT WINAPI joyGetPosEx(UINT uJoyID, JOYINFOEX* pji);
MMRESULT WINAPI joyGetPos(UINT uJoyID, JOYINFO* pji);
