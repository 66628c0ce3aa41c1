#include "event_frames.h"

#include <algorithm>

#include "input_tables.h"

namespace linux_input {

event_frames::event_frames(const std::vector<int>& button_codes) {
    for (int code : button_codes) {
        if (code_count_ == max_buttons) break;
        codes_[code_count_++] = code;
    }
}

void event_frames::present_state(const hat_axes (&hats)[max_hats], const std::bitset<max_buttons>& buttons) {
    for (int i = 0; i < max_hats; ++i) {
        hats_[i] = hats[i];
        under_way_.hat[i] = pov_hundredths(hats[i].x, hats[i].y);
    }
    under_way_.buttons = buttons;
    dropping_ = false;
    resync_ = false;
    moved_ = false;
    push(under_way_);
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
            } else if (!resync_ && moved_) {
                push(under_way_);
                moved_ = false;
            }
            continue;
        }
        // Once the state is to be read afresh, what follows is older than
        // that state: it is skipped.
        if (dropping_ || resync_) continue;
        if (e.type == EV_ABS && e.code >= ABS_HAT0X && e.code < ABS_HAT0X + 2 * max_hats) {
            // ABS_HAT0X, ABS_HAT0Y, ABS_HAT1X, ... ABS_HAT3Y follow each other.
            int n = (e.code - ABS_HAT0X) / 2;
            hat_axes& hat = hats_[n];
            ((e.code - ABS_HAT0X) % 2 ? hat.y : hat.x) = e.value;
            under_way_.hat[n] = pov_hundredths(hat.x, hat.y);
            moved_ = true;
        } else if (e.type == EV_KEY) {
            int bit = bit_of(e.code);
            if (bit < 0) continue;
            under_way_.buttons[static_cast<std::size_t>(bit)] = e.value != 0;  // 2, a repeat, is still down
            moved_ = true;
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
