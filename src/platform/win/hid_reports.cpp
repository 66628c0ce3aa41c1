#include "hid_reports.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

namespace {

const USAGE generic_desktop = 0x01, hat_switch = 0x39, button_page = 0x09;
const ULONG most_buttons = 128;

// What the last report of one device said.
struct device_state {
    HANDLE device;
    bool seen;                    // a report of it was read
    std::vector<BYTE> preparsed;  // the device's report layout
    bool has_hat;
    ULONG hat;
    std::vector<USAGE> buttons;  // the buttons held, as the report lists them
};

std::vector<device_state> devices;
std::vector<BYTE> input_buffer;  // grows to the largest report, then stays

device_state* state_of(HANDLE device) {
    for (device_state& d : devices)
        if (d.device == device) return &d;
    UINT size = 0;
    if (GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, nullptr, &size) != 0 || size == 0) return nullptr;
    device_state d = {device, false, std::vector<BYTE>(size), false, 0, {}};
    if (GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, d.preparsed.data(), &size) == static_cast<UINT>(-1))
        return nullptr;
    devices.push_back(std::move(d));
    return &devices.back();
}

// 1 when `status` says only that this report does not carry the usage.
bool not_in_report(NTSTATUS status) {
    return status == HIDP_STATUS_INCOMPATIBLE_REPORT_ID || status == HIDP_STATUS_USAGE_NOT_FOUND;
}

// Reads one report into `d`; 1 when it moved the hat or a button, or could
// not be read.
bool moves(device_state& d, BYTE* report, ULONG length) {
    auto preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(d.preparsed.data());
    auto data = reinterpret_cast<PCHAR>(report);
    bool moved = false;
    ULONG hat = 0;
    NTSTATUS status = HidP_GetUsageValue(HidP_Input, generic_desktop, 0, hat_switch, &hat, preparsed, data, length);
    if (status == HIDP_STATUS_SUCCESS) {
        moved = !d.has_hat || hat != d.hat;
        d.has_hat = true;
        d.hat = hat;
    } else if (!not_in_report(status)) {
        return true;
    }
    USAGE held[most_buttons];
    ULONG count = most_buttons;
    status = HidP_GetUsages(HidP_Input, button_page, 0, held, &count, preparsed, data, length);
    if (status == HIDP_STATUS_SUCCESS) {
        if (!std::equal(held, held + count, d.buttons.begin(), d.buttons.end())) {
            moved = true;
            d.buttons.assign(held, held + count);
        }
    } else if (!not_in_report(status)) {
        return true;
    }
    return moved;
}

}  // namespace

bool report_moves_hat_or_buttons(LPARAM wm_input_lparam) {
    auto handle = reinterpret_cast<HRAWINPUT>(wm_input_lparam);
    UINT size = 0;
    if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0) return true;
    if (input_buffer.size() < size) input_buffer.resize(size);
    if (GetRawInputData(handle, RID_INPUT, input_buffer.data(), &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1))
        return true;
    auto* input = reinterpret_cast<RAWINPUT*>(input_buffer.data());
    if (input->header.dwType != RIM_TYPEHID) return true;
    device_state* d = state_of(input->header.hDevice);
    if (!d) return true;
    bool moved = !d->seen;
    d->seen = true;
    const RAWHID& hid = input->data.hid;
    for (DWORD i = 0; i < hid.dwCount; ++i)
        if (moves(*d, const_cast<BYTE*>(hid.bRawData) + i * hid.dwSizeHid, hid.dwSizeHid)) moved = true;
    return moved;
}

void forget_device(HANDLE device) {
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const device_state& d) { return d.device == device; }),
                  devices.end());
}
