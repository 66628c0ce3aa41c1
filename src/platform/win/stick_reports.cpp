// The sticks on Windows: the joystick service says which sticks there are
// and what they are, and reads a stick whose HID device cannot be found; a
// stick whose HID device is known is read from that device's own reports,
// which the wait takes in through Raw Input. Those show every hat and every
// button, and show a change as soon as Raw Input rings, where the service
// shows one hat and 32 buttons, a millisecond or more later.
#include <string>
#include <vector>

#include "hid_names.h"
#include "hid_reports.h"
#include "platform/stick_service.h"

static_assert(hid_report::most_hats == max_hats && hid_report::most_buttons == max_buttons,
              "a report's reading fits a stick's");

namespace {

// The path of the HID device that the last description of each stick found
// when its reports can be read ("" when not), by id, as comparable_path
// writes it: opening and reading a stick ask the joystick service nothing
// more.
std::vector<std::string> described_path;

const std::string no_path;

const std::string& device_path_of(int id) {
    bool described = id >= 0 && static_cast<std::size_t>(id) < described_path.size();
    return described ? described_path[static_cast<std::size_t>(id)] : no_path;
}

// The HID device of stick `id` with these ids, when its reports can be read
// (a stick without a hat of its own too: four of its buttons may make one)
// and Raw Input can bring them: its path, else "". Without Raw Input the
// stick is the joystick service's alone, and says so (service_only).
std::string report_source(int id, const stick_info& info, int& hats) {
    std::string path = hid_device_path(static_cast<UINT>(id), info.vendor, info.product);
    hats = path.empty() ? -1 : hid_hat_count(path);
    return hats >= 0 && doorbell_rings() ? path : "";
}

}  // namespace

int stick_count() { return stick_service::count(); }

bool stick_describe(int id, stick_info& info, bool with_other_name) {
    if (!stick_service::describe(id, info, with_other_name)) return false;
    // The service counts every button (wNumButtons), though it reads only
    // the first 32: the count stays its own, the hats are the reports'.
    int hats = 0;
    std::string path = report_source(id, info, hats);
    if (id >= 0) {
        if (described_path.size() <= static_cast<std::size_t>(id)) described_path.resize(static_cast<std::size_t>(id) + 1);
        described_path[static_cast<std::size_t>(id)] = path.empty() ? "" : comparable_path(path);
    }
    if (!path.empty()) {
        info.hats = hats;
        info.service_only = false;
    }
    return true;
}

void stick_rescan() {
    stick_service::rescan();
    forget_gone_devices();
    described_path.clear();
}

void stick_open(int id) {
    // A stick whose device cannot be read is the service's: nothing to ready.
    follow_device(device_path_of(id));
}

bool stick_read(int id, stick_reading& reading) {
    hid_report::reading report;
    switch (device_reading(device_path_of(id), report)) {
    case followed_state::known:
        for (int i = 0; i < max_hats; ++i) reading.hat[i] = report.hat[i];
        reading.buttons = report.buttons;
        return true;
    case followed_state::gone:
        // Unplugged: it reads as failed at once, as the service's does.
        reading = stick_reading();
        return false;
    case followed_state::none:
    case followed_state::waiting:
        break;  // no report yet: the service tells until one comes
    }
    return stick_service::read(id, reading);
}

bool stick_rings(int id) {
    // Before its first report the service reads it, and that first report
    // rings too; a device Raw Input does not have never rings.
    hid_report::reading report;
    return device_reading(device_path_of(id), report) != followed_state::none;
}

bool stick_answers(int id) { return stick_service::answers(id); }

std::string stick_path_of(const std::string& path) { return path; }
