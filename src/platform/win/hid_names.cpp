#include "hid_names.h"

#include <cstring>
#include <vector>

#include <setupapi.h>
// MinGW-w64's HID headers declare C functions without saying so to C++.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

namespace {

// 1 when the open HID device is a joystick or a gamepad, not another
// collection of the same product (its keyboard keys, its vendor's own).
bool is_joystick(HANDLE device) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(device, &preparsed)) return false;
    HIDP_CAPS caps;
    bool joystick = HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS && caps.UsagePage == 0x01 &&
                    (caps.Usage == 0x04 || caps.Usage == 0x05);
    HidD_FreePreparsedData(preparsed);
    return joystick;
}

std::string narrow(const wchar_t* text) {
    char out[256];
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out) : std::string();
}

struct hid_joystick {
    std::string path;
    std::string name;  // its product string, "" when it has none
};

// The HID joysticks and gamepads with these vendor and product ids, in the
// order in which the system lists the devices.
std::vector<hid_joystick> hid_joysticks(WORD vendor, WORD product) {
    std::vector<hid_joystick> names;
    GUID hid_class;
    HidD_GetHidGuid(&hid_class);
    HDEVINFO set = SetupDiGetClassDevsA(&hid_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return names;
    SP_DEVICE_INTERFACE_DATA item;
    item.cbSize = sizeof item;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hid_class, i, &item); ++i) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailA(set, &item, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) continue;
        std::vector<char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        detail->cbSize = sizeof *detail;
        if (!SetupDiGetDeviceInterfaceDetailA(set, &item, detail, size, nullptr, nullptr)) continue;
        // No access asked for: enough for the attributes and strings, and
        // allowed also while another program holds the device.
        HANDLE device = CreateFileA(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) continue;
        HIDD_ATTRIBUTES attributes;
        attributes.Size = sizeof attributes;
        if (HidD_GetAttributes(device, &attributes) && attributes.VendorID == vendor &&
            attributes.ProductID == product && is_joystick(device)) {
            // A USB string has at most 126 characters.
            wchar_t name[128];
            std::memset(name, 0, sizeof name);
            bool named = HidD_GetProductString(device, name, sizeof name - sizeof name[0]);
            names.push_back({detail->DevicePath, named ? narrow(name) : std::string()});
        }
        CloseHandle(device);
    }
    SetupDiDestroyDeviceInfoList(set);
    return names;
}

// The HID device behind joystick `id`: with one device of its ids, that
// one; with two or more alike, the nth id with these ids is the nth device.
hid_joystick device_behind(UINT id, WORD vendor, WORD product) {
    std::vector<hid_joystick> names = hid_joysticks(vendor, product);
    if (names.size() < 2) return names.empty() ? hid_joystick() : names[0];
    std::size_t before = 0;
    for (UINT other = 0; other < id; ++other) {
        JOYCAPSA other_caps;
        std::memset(&other_caps, 0, sizeof other_caps);
        if (joyGetDevCapsA(other, &other_caps, sizeof other_caps) == JOYERR_NOERROR &&
            other_caps.wMid == vendor && other_caps.wPid == product)
            ++before;
    }
    return before < names.size() ? names[before] : hid_joystick();
}

}  // namespace

std::string hid_product_name(UINT id, const JOYCAPSA& caps) { return device_behind(id, caps.wMid, caps.wPid).name; }

std::string hid_device_path(UINT id, WORD vendor, WORD product) { return device_behind(id, vendor, product).path; }
