// The Linux backend's frame reader: the stick's events between two
// SYN_REPORTs are one reading, every reading that changes something is kept
// in order, and after SYN_DROPPED the device's state is to be read afresh.
#include "event_frames.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <string>
#include <vector>

using namespace linux_input;

namespace {

input_event ev(int type, int code, int value) {
    input_event e = {};
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    return e;
}
input_event hat_x(int v) { return ev(EV_ABS, ABS_HAT0X, v); }
input_event hat_y(int v) { return ev(EV_ABS, ABS_HAT0Y, v); }
input_event key(int code, int v) { return ev(EV_KEY, code, v); }
input_event syn() { return ev(EV_SYN, SYN_REPORT, 0); }
input_event dropped() { return ev(EV_SYN, SYN_DROPPED, 0); }

// A stick with three buttons, as the kernel numbers a joystick's first ones.
const std::vector<int> three_buttons = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2};

// Every frame the reader holds, in order, as "pov/buttons".
std::vector<std::string> frames_of(event_frames& f) {
    std::vector<std::string> out;
    while (f.next()) out.push_back(std::to_string(f.current().pov) + "/" + std::to_string(f.current().buttons));
    return out;
}

TEST(linux_event_frames, each_frame_that_changes_the_reading_is_kept_in_order) {
    const struct {
        const char* what;
        std::vector<input_event> events;
        std::vector<std::string> frames;
    } cases[] = {
        {"a tap: pushed forward, released", {hat_y(-1), syn(), hat_y(0), syn()}, {"0/0", "65535/0"}},
        {"both axes in one frame are one diagonal", {hat_x(1), hat_y(-1), syn()}, {"4500/0"}},
        {"one axis after the other: the way round", {hat_x(1), syn(), hat_y(1), syn(), hat_x(0), syn()},
         {"9000/0", "13500/0", "18000/0"}},
        {"a button with the hat in one frame", {key(BTN_THUMB, 1), hat_x(-1), syn()}, {"27000/2"}},
        {"the button around a tap", {key(BTN_TRIGGER, 1), syn(), hat_y(-1), syn(), hat_y(0), syn(),
                                     key(BTN_TRIGGER, 0), syn()},
         {"65535/1", "0/1", "65535/1", "65535/0"}},
        {"a key repeat is still down", {key(BTN_THUMB2, 1), syn(), key(BTN_THUMB2, 2), syn()}, {"65535/4"}},
        {"the stick's own axes, scan codes and other keys are no reading",
         {ev(EV_ABS, ABS_X, 100), syn(), ev(EV_MSC, MSC_SCAN, 9), key(BTN_BASE, 1), syn(),
          ev(EV_ABS, ABS_THROTTLE, 7), hat_y(1), syn()},
         {"18000/0"}},
        {"a wider hat that stays on its side gives no new reading", {hat_x(127), syn(), hat_x(30), syn()},
         {"9000/0"}},
        {"an empty frame is no reading", {syn(), syn()}, {}},
        {"a frame is read only once its SYN_REPORT came", {hat_y(-1)}, {}},
    };
    for (const auto& c : cases) {
        event_frames f(three_buttons);
        f.take(c.events.data(), c.events.size());
        EXPECT_FALSE(f.resync_needed()) << c.what;
        EXPECT_EQ(frames_of(f), c.frames) << c.what;
    }
}

TEST(linux_event_frames, a_frame_split_between_two_reads_is_one_reading) {
    event_frames f(three_buttons);
    const input_event first[] = {hat_x(1)};
    const input_event rest[] = {hat_y(-1), syn()};
    f.take(first, 1);
    EXPECT_EQ(f.queued(), 0u);
    f.take(rest, 2);
    EXPECT_EQ(frames_of(f), std::vector<std::string>{"4500/0"});
}

TEST(linux_event_frames, after_syn_dropped_the_rest_waits_for_the_present_state) {
    event_frames f(three_buttons);
    // One whole frame, then the overflow: the partial frame before it, the
    // events up to the next SYN_REPORT and all after it are thrown away.
    const std::vector<input_event> events = {hat_y(-1), syn(), hat_x(1), dropped(), key(BTN_TRIGGER, 1),
                                             syn(), hat_y(1), syn()};
    f.take(events.data(), events.size());
    EXPECT_TRUE(f.resync_needed());
    // What the device says it is now comes after the frame read before.
    f.present_state(-1, 0, 4);
    EXPECT_FALSE(f.resync_needed());
    const input_event after[] = {hat_x(0), syn()};
    f.take(after, 2);
    EXPECT_EQ(frames_of(f), (std::vector<std::string>{"0/0", "27000/4", "65535/4"}));
}

TEST(linux_event_frames, an_overflow_ended_in_a_later_read_is_thrown_away_too) {
    event_frames f(three_buttons);
    const input_event first[] = {dropped(), hat_y(-1)};
    const input_event rest[] = {syn()};
    f.take(first, 2);
    EXPECT_FALSE(f.resync_needed());  // the frame under way is not over yet
    f.take(rest, 1);
    EXPECT_TRUE(f.resync_needed());
    EXPECT_EQ(f.queued(), 0u);
}

TEST(linux_event_frames, the_present_state_is_a_frame_only_when_it_changes_something) {
    event_frames f(three_buttons);
    f.present_state(0, 0, 0);  // as the reader starts: centred, nothing held
    EXPECT_EQ(f.queued(), 0u);
    f.present_state(0, -1, 1);
    EXPECT_EQ(frames_of(f), std::vector<std::string>{"0/1"});
    EXPECT_EQ(f.current().pov, 0u);  // the last frame read stays the reading
    EXPECT_FALSE(f.next());
    EXPECT_EQ(f.current().buttons, 1u);
}

TEST(linux_event_frames, buttons_past_the_32nd_have_no_bit) {
    std::vector<int> many;
    for (int i = 0; i < 40; ++i) many.push_back(BTN_TRIGGER_HAPPY1 + i);
    event_frames f(many);
    const input_event events[] = {key(BTN_TRIGGER_HAPPY1 + 31, 1), syn(), key(BTN_TRIGGER_HAPPY1 + 32, 1), syn()};
    f.take(events, 4);
    EXPECT_EQ(frames_of(f), std::vector<std::string>{"65535/" + std::to_string(1u << 31)});
}

TEST(linux_event_frames, room_never_lets_a_frame_be_lost) {
    // Taps as fast as they come, read in as many events as room() allows
    // each time, the frames taken only when the reader is full: every one
    // arrives, in order.
    event_frames f(three_buttons);
    std::vector<input_event> stream;
    for (int i = 0; i < 500; ++i) {
        stream.push_back(hat_y(i % 2 ? 0 : -1));
        stream.push_back(syn());
    }
    std::size_t at = 0;
    std::vector<std::string> got;
    while (at < stream.size()) {
        std::size_t n = std::min(f.room(), stream.size() - at);
        ASSERT_GT(n, 0u);
        f.take(stream.data() + at, n);
        at += n;
        if (f.room() == 0)
            for (const std::string& s : frames_of(f)) got.push_back(s);
    }
    for (const std::string& s : frames_of(f)) got.push_back(s);
    ASSERT_EQ(got.size(), 500u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i % 2 ? "65535/0" : "0/0") << i;
    // And a state read after an overflow always finds its place.
    event_frames full(three_buttons);
    for (int i = 0; full.room() >= 2; ++i) {
        const input_event tap[] = {hat_y(i % 2 ? 0 : -1), syn()};
        full.take(tap, 2);
    }
    const input_event overflow[] = {dropped(), syn()};
    full.take(overflow, 2);
    std::size_t before = full.queued();
    full.present_state(1, 0, 0);
    EXPECT_EQ(full.queued(), before + 1);
}

}  // namespace
