// The tables' program reads no stick: of the platform it needs only what
// the joystick rule's reader names, and never calls it.
#include "platform/stick.h"

std::string stick_path_of(const std::string& path) { return path; }
