// The sticks through Windows' joystick service: an id is a joystick id, a
// description its capabilities record, a reading the extended query of its
// hat and the basic query of its button word. The service shows one hat and
// the first 32 buttons.
#include "platform/stick_service.h"

#include <algorithm>
#include <cstring>

#include "platform/platform_extras.h"

static_assert(sizeof(JOYCAPSA) == 404, "JOYCAPSA has the platform's layout");
static_assert(sizeof(JOYINFOEX) == 52, "JOYINFOEX has the platform's layout");
static_assert(sizeof(JOYINFO) == 16, "JOYINFO has the platform's layout");

namespace {

// The extended query of the hat: its result, and the hat in `pov` (0, from
// the zero-filled record, when the query filled nothing).
MMRESULT query_hat(int id, DWORD& pov) {
    // Ask for the hat in hundredths of a degree: without JOY_RETURNPOV the
    // platform may leave dwPOV at 0, which reads as forward, and
    // JOY_RETURNPOV alone gives only the four main directions.
    JOYINFOEX joyinfo;
    std::memset(&joyinfo, 0, sizeof joyinfo);
    joyinfo.dwSize = sizeof joyinfo;
    joyinfo.dwFlags = JOY_RETURNPOV | JOY_RETURNPOVCTS;
    MMRESULT result = joyGetPosEx(static_cast<UINT>(id), &joyinfo);
    pov = joyinfo.dwPOV;
    return result;
}

// The product name of a capabilities record: up to its first NUL, and never
// past the field, which need not hold one.
std::string product_name(const JOYCAPSA& caps) {
    const char* name = caps.szPname;
    return std::string(name, std::find(name, name + MAXPNAMELEN, '\0'));
}

}  // namespace

namespace stick_service {

int count() { return static_cast<int>(joyGetNumDevs()); }

bool describe(int id, stick_info& info, bool with_other_name) {
    JOYCAPSA jp;
    std::memset(&jp, 0, sizeof jp);
    if (joyGetDevCapsA(static_cast<UINT_PTR>(id), &jp, sizeof jp) != JOYERR_NOERROR) return false;
    info = stick_info();
    info.name = product_name(jp);
    if (with_other_name) info.other_name = joystick_other_name(static_cast<UINT>(id), jp);
    info.vendor = jp.wMid;
    info.product = jp.wPid;
    info.path = joystick_path(static_cast<UINT>(id));
    info.buttons = static_cast<int>(jp.wNumButtons);
    info.hats = jp.wCaps & JOYCAPS_HASPOV ? 1 : 0;
    info.service_caps = jp.wCaps;
    info.service_only = true;
    return true;
}

void rescan() {
    // The joystick service reads its list of devices only at start, unless
    // told that the configuration changed.
    joyConfigChanged(0);
}

bool read(int id, stick_reading& reading) {
    DWORD pov;
    MMRESULT pos_ex = query_hat(id, pov);
    JOYINFO j2;
    std::memset(&j2, 0, sizeof j2);
    MMRESULT pos = joyGetPos(static_cast<UINT>(id), &j2);
    // A failed query is no reading: an unplugged stick reads as centred with
    // the buttons released, never as a hat pushed forward.
    reading.hat[0] = pos_ex == JOYERR_NOERROR ? pov : hat_centred;
    for (int i = 1; i < max_hats; ++i) reading.hat[i] = hat_centred;
    reading.buttons = std::bitset<max_buttons>(pos == JOYERR_NOERROR ? j2.wButtons : 0);
    return pos_ex == JOYERR_NOERROR;
}

bool answers(int id) {
    DWORD pov;
    return query_hat(id, pov) == JOYERR_NOERROR;
}

}  // namespace stick_service
