#include "event_frames.h"

#include <algorithm>

#include "input_tables.h"

namespace linux_input {

event_frames::event_frames(const std::vector<int>& button_codes) {
    for (int code : button_codes) {
        if (code_count_ == 32) break;
        codes_[code_count_++] = code;
    }
}

void event_frames::present_state(int x, int y, std::uint32_t buttons) {
    x_ = x;
    y_ = y;
    buttons_ = buttons;
    dropping_ = false;
    resync_ = false;
    push({pov_hundredths(x, y), buttons});
}

int event_frames::bit_of(int code) const {
    const int* end = codes_ + code_count_;
    const int* at = std::lower_bound(codes_, end, code);
    return at != end && *at == code ? static_cast<int>(at - codes_) : -1;
}

void event_frames::take(const input_event* events, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const input_event& e = events[i];
        if (e.type == EV_SYN && e.code == SYN_DROPPED) {
            // The kernel's queue overflowed: what this frame held so far is
            // only part of it, and the events until the next SYN_REPORT are
            // the rest of a frame whose beginning is lost.
            dropping_ = true;
            continue;
        }
        if (e.type == EV_SYN && e.code == SYN_REPORT) {
            if (dropping_) {
                dropping_ = false;
                resync_ = true;
            } else if (!resync_) {
                push({pov_hundredths(x_, y_), buttons_});
            }
            continue;
        }
        // Once the state is to be read afresh, what follows is older than
        // that state: it is skipped.
        if (dropping_ || resync_) continue;
        if (e.type == EV_ABS && e.code == ABS_HAT0X) {
            x_ = e.value;
        } else if (e.type == EV_ABS && e.code == ABS_HAT0Y) {
            y_ = e.value;
        } else if (e.type == EV_KEY) {
            int bit = bit_of(e.code);
            if (bit < 0) continue;
            std::uint32_t mask = std::uint32_t{1} << bit;
            buttons_ = e.value ? buttons_ | mask : buttons_ & ~mask;  // 2, a repeat, is still down
        }
    }
}

void event_frames::push(const stick_reading& r) {
    // A frame that leaves the reading as it was is no frame to read: the
    // hat moved within its side of the centre, or nothing that counts moved.
    if (r == latest() || queued_ == capacity) return;
    frames_[(first_ + queued_) % capacity] = r;
    ++queued_;
}

bool event_frames::next() {
    if (!queued_) return false;
    current_ = frames_[first_];
    first_ = (first_ + 1) % capacity;
    --queued_;
    return true;
}

const stick_reading& event_frames::latest() const {
    return queued_ ? frames_[(first_ + queued_ - 1) % capacity] : current_;
}

}  // namespace linux_input
