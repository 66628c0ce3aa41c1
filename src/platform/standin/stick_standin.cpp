// The sticks of the tests: the stand-in's scripted joystick service, and a
// device scripted with reports of its own read from them, as Windows reads a
// stick whose HID device it found: every hat and every button, and no call
// into the service in the pass; each such device has its own report.
#include <algorithm>

#include "standin.h"
#include "platform/stick_service.h"

namespace {

const standin::device* with_reports(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= standin::state.devices.size()) return nullptr;
    const standin::device& d = standin::state.devices[static_cast<std::size_t>(id)];
    return d.report_hats > 0 ? &d : nullptr;
}

}  // namespace

int stick_count() { return stick_service::count(); }

bool stick_describe(int id, stick_info& info, bool with_other_name) {
    if (!stick_service::describe(id, info, with_other_name)) return false;
    if (const standin::device* d = with_reports(id)) {
        info.hats = d->report_hats;
        info.service_only = false;
    }
    return true;
}

void stick_rescan() {
    stick_service::rescan();
    standin::state.followed.clear();
}

void stick_open(int id) {
    std::vector<int>& followed = standin::state.followed;
    if (static_cast<int>(followed.size()) < max_sticks && std::find(followed.begin(), followed.end(), id) == followed.end())
        followed.push_back(id);
}

bool stick_read(int id, stick_reading& reading) {
    const standin::device* d = with_reports(id);
    if (!d) return stick_service::read(id, reading);
    if (d->read_result != JOYERR_NOERROR) {
        reading = stick_reading();
        return false;  // gone: read as failed at once
    }
    for (int i = 0; i < max_hats; ++i) reading.hat[i] = i < d->report_hats ? d->report.hat[i] : hat_centred;
    // A report holds the device's own buttons alone: the tests set no other.
    reading.buttons = d->report.buttons;
    return true;
}

bool stick_rings(int id) {
    return id >= 0 && static_cast<std::size_t>(id) < standin::state.devices.size() &&
           standin::state.devices[static_cast<std::size_t>(id)].rings;
}

bool stick_answers(int id) { return stick_service::answers(id); }

std::string stick_path_of(const std::string& path) { return path; }
