// The sticks through Windows' joystick service (stick_winmm.cpp): the
// questions of stick.h under names of their own, so that another source can
// stand beside the service and fall back on it: a stick's own HID reports
// on Windows (platform/win/stick_reports.cpp), a device's scripted reports
// in the tests (standin/stick_standin.cpp).
#pragma once
#include "platform/stick.h"

namespace stick_service {

int count();
bool describe(int id, stick_info& info, bool with_other_name);
void rescan();
bool read(int id, stick_reading& reading);
bool answers(int id);

}  // namespace stick_service
