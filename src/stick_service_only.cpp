// The joystick service as the only source of sticks: the tests' stand-in,
// whose scripted service has no HID devices behind it.
#include "stick_service.h"

int stick_count() { return stick_service::count(); }

bool stick_describe(int id, stick_info& info, bool with_other_name) {
    return stick_service::describe(id, info, with_other_name);
}

void stick_rescan() { stick_service::rescan(); }

void stick_open(int) {}

bool stick_read(int id, stick_reading& reading) { return stick_service::read(id, reading); }

bool stick_answers(int id) { return stick_service::answers(id); }

std::string stick_path_of(const std::string& path) { return path; }
