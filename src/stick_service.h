// The sticks through Windows' joystick service (stick_winmm.cpp): the
// questions of stick.h under names of their own, so that another source can
// stand beside the service and fall back on it. Where the service is the
// only source, stick_service_only.cpp answers stick.h with these.
#pragma once
#include "stick.h"

namespace stick_service {

int count();
bool describe(int id, stick_info& info, bool with_other_name);
void rescan();
bool read(int id, stick_reading& reading);
bool answers(int id);

}  // namespace stick_service
