// The joystick's events, frame by frame: what the kernel reports between two
// SYN_REPORTs is one moment of the stick. The reader keeps the hat and the
// buttons as they stand after each frame that changed them, in order, so
// that a hat pushed and released within a millisecond is read as the two
// readings it was. Pure: it sees events, never a device, so the unit tests
// feed it.
#pragma once
#include <bitset>
#include <cstddef>
#include <vector>

#include <linux/input.h>

#include "platform/stick.h"

namespace linux_input {

// The two axes of one hat, as the kernel reports them (ABS_HATnX, ABS_HATnY).
struct hat_axes {
    int x = 0, y = 0;
};

class event_frames {
public:
    // Frames waiting to be read: more events than room() allows are not
    // taken, so that none is lost.
    static const std::size_t capacity = 64;

    // The device's button codes in code order, as the buttons are numbered;
    // only the first max_buttons have a bit.
    explicit event_frames(const std::vector<int>& button_codes = {});

    // Starts over from the device's present state (at opening, and after
    // SYN_DROPPED): the axes of hats 1 to max_hats (0, 0 for a hat it does
    // not have), and the buttons held. Frames still waiting stay; the state
    // comes after them, as a frame of its own when it differs from the last.
    void present_state(const hat_axes (&hats)[max_hats], const std::bitset<max_buttons>& buttons);

    // Takes events in the order the kernel gave them. Events of other
    // types and codes (a stick's own axes where the kernel filters
    // nothing) change nothing and make no frame. After SYN_DROPPED the
    // frame under way and every event up to the next SYN_REPORT are thrown
    // away, and resync_needed() says that the device's state must be read.
    void take(const input_event* events, std::size_t count);

    // How many events may be taken now without losing a frame: every frame
    // needs at least two events (a change and its SYN_REPORT), and one place
    // stays free for the state read after SYN_DROPPED.
    std::size_t room() const { return queued_ + 1 < capacity ? (capacity - queued_ - 1) * 2 : 0; }

    // True once the events after a SYN_DROPPED are over; present_state()
    // clears it.
    bool resync_needed() const { return resync_; }

    std::size_t queued() const { return queued_; }

    // Moves on to the next frame, if one waits: true then. current() is the
    // reading after the last frame moved on to.
    bool next();
    const stick_reading& current() const { return current_; }

    // The reading after every frame taken so far, waiting ones included.
    const stick_reading& latest() const;

private:
    void push(const stick_reading& r);
    int bit_of(int code) const;

    int codes_[max_buttons] = {};
    int code_count_ = 0;
    stick_reading current_;
    stick_reading frames_[capacity];
    std::size_t first_ = 0, queued_ = 0;
    // The frame under way: the axes as the events so far left them, and the
    // reading they make; `moved_` once an event of it may have changed it.
    hat_axes hats_[max_hats];
    stick_reading under_way_;
    bool moved_ = false;
    bool dropping_ = false;  // after SYN_DROPPED, until its SYN_REPORT
    bool resync_ = false;
};

}  // namespace linux_input
