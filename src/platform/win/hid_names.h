// Product names from the joysticks themselves, for where the joystick
// service gives only its driver's name.
#pragma once
#include <string>

#include "platform.h"

// The product string of the HID joystick or gamepad behind joystick `id`,
// described by `caps`: the device with the same vendor and product ids, the
// second such device for the second id with those ids, and so on. Empty
// when there is no such device or it has no product string.
std::string hid_product_name(UINT id, const JOYCAPSA& caps);

// The interface path of the same device for joystick `id` with these ids
// (as the HID class lists it), or "" when there is none.
std::string hid_device_path(UINT id, WORD vendor, WORD product);
