// The Linux backend's frame reader: the stick's events between two
// SYN_REPORTs are one reading, every reading that changes something is kept
// in order, and after SYN_DROPPED the device's state is to be read afresh.
#include "event_frames.h"
#include "input_tables.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <algorithm>
#include <bitset>
#include <random>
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

input_event hat_axis(int hat, char axis, int v) { return ev(EV_ABS, ABS_HAT0X + 2 * (hat - 1) + (axis == 'y'), v); }

// A reading as "hats/buttons": the first hat, then ",h" for each further hat
// up to the last that is not centred; the word of buttons 1 to 32, then
// "+bN" for each button N past them that is held.
std::string text_of(const stick_reading& r) {
    int hats = max_hats;
    while (hats > 1 && r.hat[hats - 1] == hat_centred) --hats;
    std::string out = std::to_string(r.hat[0]);
    for (int i = 1; i < hats; ++i) out += "," + std::to_string(r.hat[i]);
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 32; ++b) word |= r.buttons.test(b) ? std::uint32_t{1} << b : 0;
    out += "/" + std::to_string(word);
    for (std::size_t b = 32; b < max_buttons; ++b)
        if (r.buttons.test(b)) out += "+b" + std::to_string(b + 1);
    return out;
}

// Every frame the reader holds, in order.
std::vector<std::string> frames_of(event_frames& f) {
    std::vector<std::string> out;
    while (f.next()) out.push_back(text_of(f.current()));
    return out;
}

// The device's present state with its first hat at x, y and the buttons of
// `word` held.
void first_hat_state(event_frames& f, int x, int y, std::uint32_t word) {
    hat_axes hats[max_hats];
    hats[0] = {x, y};
    f.present_state(hats, std::bitset<max_buttons>(word));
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
    first_hat_state(f, -1, 0, 4);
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
    first_hat_state(f, 0, 0, 0);  // as the reader starts: centred, nothing held
    EXPECT_EQ(f.queued(), 0u);
    first_hat_state(f, 0, -1, 1);
    EXPECT_EQ(frames_of(f), std::vector<std::string>{"0/1"});
    EXPECT_EQ(f.current().hat[0], 0u);  // the last frame read stays the reading
    EXPECT_FALSE(f.next());
    EXPECT_EQ(text_of(f.current()), "0/1");
}

TEST(linux_event_frames, every_button_up_to_the_128th_has_its_bit) {
    std::vector<int> forty;
    for (int i = 0; i < 40; ++i) forty.push_back(BTN_TRIGGER_HAPPY1 + i);
    event_frames f(forty);
    const input_event events[] = {key(BTN_TRIGGER_HAPPY1 + 31, 1), syn(), key(BTN_TRIGGER_HAPPY1 + 32, 1), syn(),
                                  key(BTN_TRIGGER_HAPPY40, 1), key(BTN_TRIGGER_HAPPY1 + 31, 0), syn(),
                                  key(BTN_TRIGGER_HAPPY1 + 32, 0), syn()};
    f.take(events, sizeof events / sizeof events[0]);
    EXPECT_EQ(frames_of(f), (std::vector<std::string>{"65535/" + std::to_string(1u << 31),
                                                      "65535/" + std::to_string(1u << 31) + "+b33",
                                                      "65535/0+b33+b40", "65535/0+b40"}));
    // More codes than a reading has buttons: the 129th and after are none.
    std::vector<int> many;
    for (int i = 0; i < 130; ++i) many.push_back(0x100 + i);
    event_frames g(many);
    const input_event more[] = {key(0x100 + 127, 1), syn(), key(0x100 + 128, 1), key(0x100 + 129, 1), syn()};
    g.take(more, sizeof more / sizeof more[0]);
    EXPECT_EQ(frames_of(g), std::vector<std::string>{"65535/0+b128"});
}

TEST(linux_event_frames, each_hat_is_read_from_its_own_axes) {
    const struct {
        const char* what;
        std::vector<input_event> events;
        std::vector<std::string> frames;
    } cases[] = {
        {"the second hat alone", {hat_axis(2, 'y', -1), syn(), hat_axis(2, 'y', 0), syn()},
         {"65535,0/0", "65535/0"}},
        {"two hats in one frame, each its own direction",
         {hat_axis(1, 'x', 1), hat_axis(2, 'x', -1), syn()}, {"9000,27000/0"}},
        {"the fourth hat, and the axis after the last is none",
         {hat_axis(4, 'x', 1), hat_axis(4, 'y', 1), syn(), ev(EV_ABS, ABS_HAT3Y + 1, 1), syn()},
         {"65535,65535,65535,13500/0"}},
        {"a hat moved while another stays held",
         {hat_axis(3, 'y', 1), syn(), hat_y(-1), syn(), hat_axis(3, 'y', 0), syn()},
         {"65535,65535,18000/0", "0,65535,18000/0", "0/0"}},
        {"a frame that moves a hat within its side changes no hat",
         {hat_axis(2, 'x', 1), syn(), hat_axis(2, 'x', 5), syn()}, {"65535,9000/0"}},
    };
    for (const auto& c : cases) {
        event_frames f(three_buttons);
        f.take(c.events.data(), c.events.size());
        EXPECT_EQ(frames_of(f), c.frames) << c.what;
    }
    // The present state holds every hat.
    event_frames f(three_buttons);
    hat_axes hats[max_hats];
    hats[1] = {-1, -1};
    hats[3] = {0, 1};
    f.present_state(hats, std::bitset<max_buttons>(2));
    EXPECT_EQ(frames_of(f), std::vector<std::string>{"65535,31500,65535,18000/2"});
}

// Random reports of four hats, forty buttons and what is neither, read in
// random pieces, against a model that keeps the axes and buttons and knows
// each report's reading: the frames are exactly the readings that changed.
TEST(linux_event_frames, random_reports_give_the_readings_a_model_gives) {
    std::vector<int> forty;
    for (int i = 0; i < 16; ++i) forty.push_back(BTN_JOYSTICK + i);
    for (int i = 0; i < 24; ++i) forty.push_back(BTN_TRIGGER_HAPPY1 + i);
    std::mt19937 random(20);
    for (int round = 0; round < 20; ++round) {
        event_frames f(forty);
        int x[max_hats] = {}, y[max_hats] = {};
        std::bitset<max_buttons> held;
        stick_reading last;  // the model's last frame
        std::vector<std::string> want, got;
        std::vector<input_event> stream;
        for (int report = 0; report < 300; ++report) {
            int events = static_cast<int>(random() % 4);
            for (int e = 0; e < events; ++e) {
                int hat = static_cast<int>(random() % max_hats);
                int v = static_cast<int>(random() % 3) - 1;
                switch (random() % 6) {
                case 0: stream.push_back(hat_axis(hat + 1, 'x', v)); x[hat] = v; break;
                case 1: stream.push_back(hat_axis(hat + 1, 'y', v)); y[hat] = v; break;
                case 2:
                case 3: {
                    std::size_t n = random() % forty.size();
                    int value = static_cast<int>(random() % 3);  // 2: a repeat, still down
                    stream.push_back(key(forty[n], value));
                    held[n] = value != 0;
                    break;
                }
                case 4: stream.push_back(ev(EV_ABS, ABS_X, static_cast<int>(random() % 100))); break;
                default: stream.push_back(key(KEY_A + static_cast<int>(random() % 10), 1)); break;
                }
            }
            stream.push_back(syn());
            stick_reading now;
            for (int h = 0; h < max_hats; ++h) now.hat[h] = pov_hundredths(x[h], y[h]);
            now.buttons = held;
            if (now != last) want.push_back(text_of(now));
            last = now;
        }
        std::size_t at = 0;
        while (at < stream.size()) {
            std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + random() % std::max<std::size_t>(f.room(), 1));
            ASSERT_GT(f.room(), 0u);
            f.take(stream.data() + at, n);
            at += n;
            while ((f.room() == 0 || random() % 2) && f.next()) got.push_back(text_of(f.current()));
        }
        while (f.next()) got.push_back(text_of(f.current()));
        EXPECT_FALSE(f.resync_needed());
        EXPECT_EQ(got, want) << "round " << round;
    }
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
    first_hat_state(full, 1, 0, 0);
    EXPECT_EQ(full.queued(), before + 1);
}

}  // namespace
