#include "hid_reports.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/stick.h"

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

namespace {

const USAGE generic_desktop = 0x01, hat_switch = 0x39, button_page = 0x09;

// Where one hat field's values come from in a report: a field of several
// values (Wine's: every hat of the stick) by its usage, as an array; a
// field of one value by its data index, since several such fields may have
// the same usage in the same collection.
struct hat_source {
    hid_report::hat_field field;
    USHORT link_collection;
    USHORT data_index;
};

// What the last report of one device said, and room to read the next.
struct device_state {
    HANDLE device = nullptr;
    std::string name;             // its interface path, "" when it could not be read
    bool seen = false;            // a report of it was read
    std::vector<BYTE> preparsed;  // the device's report layout
    std::vector<hat_source> hats;
    std::vector<hid_report::hat_field> fields;  // the hats' fields, for the pure reader
    std::vector<USAGE> usages;    // room for the buttons held
    std::vector<HIDP_DATA> data;  // room for the values of one report
    std::vector<unsigned char> values;  // room for one field's values
    USHORT report_bytes = 0;      // of an input report, its id included
    bool single_hats = false;     // a hat field of one value: read by data index
    hid_report::reading reading;
};

std::vector<device_state> devices;
std::vector<BYTE> input_buffer;  // grows to the largest report, then stays

// The paths of the devices that went since they were followed: they read as
// gone, also once they are back, until they are followed again.
std::vector<std::string> gone_paths;

bool went(const std::string& path) {
    return std::find(gone_paths.begin(), gone_paths.end(), path) != gone_paths.end();
}

const device_state* device_at(const std::string& path) {
    if (path.empty()) return nullptr;
    for (const device_state& d : devices)
        if (d.name == path) return &d;
    return nullptr;
}

std::string device_name(HANDLE device) {
    UINT size = 0;
    if (GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, nullptr, &size) != 0 || size == 0) return "";
    std::string name(size, '\0');
    UINT got = GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, &name[0], &size);
    if (got == static_cast<UINT>(-1) || got == 0) return "";
    name.resize(std::min<std::size_t>(got, name.find('\0')));
    return comparable_path(name);
}

// The hat fields of a device's input reports, in report order.
std::vector<hat_source> hat_sources(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps) {
    std::vector<hat_source> hats;
    std::vector<HIDP_VALUE_CAPS> values(caps.NumberInputValueCaps);
    USHORT count = caps.NumberInputValueCaps;
    if (count && HidP_GetValueCaps(HidP_Input, values.data(), &count, preparsed) != HIDP_STATUS_SUCCESS) count = 0;
    for (USHORT i = 0; i < count; ++i) {
        const HIDP_VALUE_CAPS& v = values[i];
        if (v.UsagePage != generic_desktop || v.IsRange || v.NotRange.Usage != hat_switch) continue;
        hat_source h;
        h.field.report_id = v.ReportID;
        h.field.logical_min = v.LogicalMin;
        h.field.logical_max = v.LogicalMax;
        h.field.bit_size = v.BitSize;
        h.field.count = v.ReportCount ? v.ReportCount : 1;
        h.link_collection = v.LinkCollection;
        h.data_index = v.NotRange.DataIndex;
        hats.push_back(h);
    }
    return hats;
}

// Reads the layout of the device's reports: its hat fields, and the room its
// reports need.
bool learn_layout(device_state& d) {
    auto preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(d.preparsed.data());
    HIDP_CAPS caps;
    if (HidP_GetCaps(preparsed, &caps) != HIDP_STATUS_SUCCESS) return false;
    d.hats = hat_sources(preparsed, caps);
    std::size_t most_bytes = 4;  // a value read alone
    for (const hat_source& h : d.hats) {
        d.fields.push_back(h.field);
        if (h.field.count == 1) d.single_hats = true;
        most_bytes = std::max(most_bytes, hid_report::array_bytes(h.field));
    }
    d.values.resize(most_bytes);
    d.report_bytes = caps.InputReportByteLength;
    d.usages.resize(std::max<ULONG>(1, HidP_MaxUsageListLength(HidP_Input, button_page, preparsed)));
    d.data.resize(std::max<ULONG>(1, HidP_MaxDataListLength(HidP_Input, preparsed)));
    return true;
}

device_state* state_of(HANDLE device) {
    for (device_state& d : devices)
        if (d.device == device) return &d;
    UINT size = 0;
    if (GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, nullptr, &size) != 0 || size == 0) return nullptr;
    device_state d;
    d.device = device;
    d.preparsed.resize(size);
    if (GetRawInputDeviceInfoA(device, RIDI_PREPARSEDDATA, d.preparsed.data(), &size) == static_cast<UINT>(-1) ||
        !learn_layout(d))
        return nullptr;
    d.name = device_name(device);
    devices.push_back(std::move(d));
    return &devices.back();
}

// 1 when `status` says only that this report does not carry the usage.
bool not_in_report(NTSTATUS status) {
    return status == HIDP_STATUS_INCOMPATIBLE_REPORT_ID || status == HIDP_STATUS_USAGE_NOT_FOUND;
}

// Reads one report into d.reading; false when it could not be read.
bool read_report(device_state& d, BYTE* report, ULONG length) {
    auto preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(d.preparsed.data());
    auto data = reinterpret_cast<PCHAR>(report);
    ULONG data_count = static_cast<ULONG>(d.data.size());
    bool have_data = d.single_hats && HidP_GetData(HidP_Input, d.data.data(), &data_count, preparsed, data,
                                                   length) == HIDP_STATUS_SUCCESS;
    for (std::size_t i = 0; i < d.hats.size(); ++i) {
        const hat_source& h = d.hats[i];
        std::size_t bytes = hid_report::array_bytes(h.field);
        if (h.field.count > 1) {
            NTSTATUS status = HidP_GetUsageValueArray(HidP_Input, generic_desktop, h.link_collection, hat_switch,
                                                      reinterpret_cast<PCHAR>(d.values.data()),
                                                      static_cast<USHORT>(bytes), preparsed, data, length);
            if (not_in_report(status)) continue;
            if (status != HIDP_STATUS_SUCCESS) return false;
        } else {
            // A value alone: its bytes, the lowest first, as an array of one.
            const HIDP_DATA* found = nullptr;
            for (ULONG k = 0; have_data && k < data_count && !found; ++k)
                if (d.data[k].DataIndex == h.data_index) found = &d.data[k];
            if (!found) continue;  // another report's
            bytes = 4;
            for (int b = 0; b < 4; ++b) d.values[b] = static_cast<unsigned char>(found->RawValue >> (8 * b));
        }
        hid_report::read_field(h.field, hid_report::first_hat_of(d.fields.data(), i), d.values.data(), bytes,
                               d.reading);
    }
    ULONG count = static_cast<ULONG>(d.usages.size());
    NTSTATUS status = HidP_GetUsages(HidP_Input, button_page, 0, d.usages.data(), &count, preparsed, data, length);
    if (status == HIDP_STATUS_SUCCESS) {
        hid_report::read_buttons(d.usages.data(), count, d.reading);
    } else if (!not_in_report(status)) {
        return false;
    }
    return true;
}

// The device's state before its first report: its present input report,
// asked of the device itself, so that a hat held since before the program
// started reads as held. Some devices do not answer; then the first report
// tells.
void read_present_state(device_state& d, const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::vector<BYTE> report(std::max<USHORT>(d.report_bytes, 1));
    report[0] = static_cast<BYTE>(d.hats.empty() ? 0 : d.hats[0].field.report_id);
    if (HidD_GetInputReport(file, report.data(), static_cast<ULONG>(report.size())) &&
        read_report(d, report.data(), static_cast<ULONG>(report.size())))
        d.seen = true;
    CloseHandle(file);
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
    return take_report(*reinterpret_cast<RAWINPUT*>(input_buffer.data()));
}

bool take_report(const RAWINPUT& input) {
    if (input.header.dwType != RIM_TYPEHID) return true;
    device_state* d = state_of(input.header.hDevice);
    if (!d) return true;
    hid_report::reading before = d->reading;
    bool moved = !d->seen;
    d->seen = true;
    const RAWHID& hid = input.data.hid;
    for (DWORD i = 0; i < hid.dwCount; ++i)
        if (!read_report(*d, const_cast<BYTE*>(hid.bRawData) + i * hid.dwSizeHid, hid.dwSizeHid)) moved = true;
    return moved || d->reading != before;
}

std::string comparable_path(std::string path) {
    if (path.size() > 4 && path.compare(0, 4, "\\??\\") == 0) path[1] = '\\';
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

void forget_device(HANDLE device) {
    // Only its own stick is gone: the others read on.
    for (const device_state& d : devices)
        if (d.device == device && !d.name.empty() && !went(d.name)) gone_paths.push_back(d.name);
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const device_state& d) { return d.device == device; }),
                  devices.end());
}

void forget_gone_devices() { gone_paths.clear(); }

void follow_device(const std::string& path) {
    if (path.empty()) return;
    gone_paths.erase(std::remove(gone_paths.begin(), gone_paths.end(), path), gone_paths.end());
    if (!device_at(path)) {
        // Not heard from yet: look for it among Raw Input's devices.
        UINT count = 0;
        if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0) return;
        std::vector<RAWINPUTDEVICELIST> list(count);
        UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
        if (got == static_cast<UINT>(-1)) return;
        for (UINT i = 0; i < got && !device_at(path); ++i)
            if (list[i].dwType == RIM_TYPEHID && device_name(list[i].hDevice) == path) state_of(list[i].hDevice);
    }
    for (device_state& d : devices)
        if (d.name == path && !d.seen) read_present_state(d, path);
}

followed_state device_reading(const std::string& path, hid_report::reading& out) {
    if (went(path)) return followed_state::gone;
    const device_state* d = device_at(path);
    if (!d) return followed_state::none;
    if (!d->seen) return followed_state::waiting;
    out = d->reading;
    return followed_state::known;
}

int device_hats(const std::string& path) {
    const device_state* d = device_at(path);
    return d ? hid_report::hat_count(d->fields.data(), d->fields.size()) : 0;
}

int hid_hat_count(const std::string& path) {
    // No access asked for: enough for the layout, also while another
    // program holds the device.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    int hats = -1;
    if (HidD_GetPreparsedData(file, &preparsed)) {
        HIDP_CAPS caps;
        if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
            std::vector<hat_source> sources = hat_sources(preparsed, caps);
            std::vector<hid_report::hat_field> fields;
            for (const hat_source& h : sources) fields.push_back(h.field);
            hats = hid_report::hat_count(fields.data(), fields.size());
        }
        HidD_FreePreparsedData(preparsed);
    }
    CloseHandle(file);
    return hats;
}
