#include "joystick.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

#include "model.h"

static_assert(sizeof(JOYCAPSA) == 404, "JOYCAPSA has the platform's layout");
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX has the platform's layout");
static_assert(sizeof(JOYINFO) == 16, "JOYINFO has the platform's layout");

DWORD prev_hat = 65535;
int prev_but = 0;

int prepare_joystick() {
    int jnum = static_cast<int>(joyGetNumDevs());
    joyid = -1;
    int joy_but = 0;
    JOYCAPSA jp;
    for (int i = 0; i < jnum; ++i) {
        std::memset(&jp, 0, sizeof jp);
        if (joyGetDevCapsA(static_cast<UINT_PTR>(i), &jp, sizeof jp) != JOYERR_NOERROR) continue;
        std::cerr << static_cast<unsigned>(jp.wCaps) << " " << JOYCAPS_HASPOV << std::endl;
        if (jp.wCaps & JOYCAPS_HASPOV) {
            joyid = i;
            joy_but = static_cast<int>(jp.wNumButtons);
            // The name field need not hold a NUL: never read past it.
            const char* name = jp.szPname;
            std::string shown(name, std::find(name, name + MAXPNAMELEN, '\0'));
            std::cout << "Found joystick " << i << " " << shown
                      << " with " << joy_but << " buttons and POV" << std::endl;
            break;
        }
    }
    if (joyid == -1) {
        std::cerr << "Can't find joysticks with POV!\n" << std::endl;
        return 0;
    }
    if (joy_but >= button_no) return 1;
    std::cerr << "Invalud number of up button " << button_no;
    return 0;
}

void getstatus(DWORD& hat, int& but) {
    // Ask for the hat in hundredths of a degree: without JOY_RETURNPOV the
    // platform may leave dwPOV at 0, which reads as forward, and
    // JOY_RETURNPOV alone gives only the four main directions.
    JOYINFOEX joyinfo;
    std::memset(&joyinfo, 0, sizeof joyinfo);
    joyinfo.dwSize = sizeof joyinfo;
    joyinfo.dwFlags = JOY_RETURNPOV | JOY_RETURNPOVCTS;
    MMRESULT pos_ex = joyGetPosEx(static_cast<UINT>(joyid), &joyinfo);
    JOYINFO j2;
    std::memset(&j2, 0, sizeof j2);
    MMRESULT pos = joyGetPos(static_cast<UINT>(joyid), &j2);

    // A failed query is no reading: an unplugged stick reads as centred with
    // the button released, never as a hat pushed forward.
    hat = pos_ex == JOYERR_NOERROR ? joyinfo.dwPOV : JOY_POVCENTERED;
    but = 0;
    if (button_no > 0 && pos == JOYERR_NOERROR) {
        // Button numbers past 32 have no bit in the word: they read released.
        but = button_no <= 32 && ((j2.wButtons >> (button_no - 1)) & 1) ? 1 : 0;
    }
    if (!print_log) return;
    if (hat == prev_hat && but == prev_but) return;
    if (hat == JOY_POVCENTERED) {
        std::cerr << "Dir  off ";
    } else {
        std::cerr << "Dir " << std::setw(4) << hat / 100 << " ";
    }
    std::cerr << (but ? "up" : "  ") << std::endl;
    prev_hat = hat;
    prev_but = but;
}
