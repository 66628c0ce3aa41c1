// The joystick's events, frame by frame: what the kernel reports between two
// SYN_REPORTs is one moment of the stick. The reader keeps the hat and the
// buttons as they stand after each frame that changed them, in order, so
// that a hat pushed and released within a millisecond is read as the two
// readings it was. Pure: it sees events, never a device, so the unit tests
// feed it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <linux/input.h>

namespace linux_input {

// The stick as the program reads it.
struct stick_reading {
    std::uint32_t pov = 65535;   // hundredths of a degree, 65535 centred
    std::uint32_t buttons = 0;   // bit i: the i-th button down
};

inline bool operator==(const stick_reading& a, const stick_reading& b) {
    return a.pov == b.pov && a.buttons == b.buttons;
}
inline bool operator!=(const stick_reading& a, const stick_reading& b) { return !(a == b); }

class event_frames {
public:
    // Frames waiting to be read: more events than room() allows are not
    // taken, so that none is lost.
    static const std::size_t capacity = 64;

    // The device's button codes in code order, as the button word counts
    // them; only the first 32 have a bit.
    explicit event_frames(const std::vector<int>& button_codes = {});

    // Starts over from the device's present state (at opening, and after
    // SYN_DROPPED): hat axes x and y, and the button word. Frames still
    // waiting stay; the state comes after them, as a frame of its own when
    // it differs from the last.
    void present_state(int x, int y, std::uint32_t buttons);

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

    int codes_[32] = {};
    int code_count_ = 0;
    stick_reading current_;
    stick_reading frames_[capacity];
    std::size_t first_ = 0, queued_ = 0;
    // The frame under way: the axes and buttons as the events so far left them.
    int x_ = 0, y_ = 0;
    std::uint32_t buttons_ = 0;
    bool dropping_ = false;  // after SYN_DROPPED, until its SYN_REPORT
    bool resync_ = false;
};

}  // namespace linux_input
