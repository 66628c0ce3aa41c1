// The presses of the mode words on the stand-in's scripted clock: each
// mode's key events and their times from the stick's report, the long
// press's threshold, shared keys, the wait that ends for the next press
// alone, and no key left down after a stop, a switch, a save or an unplug.
#include <string>
#include <vector>

#include "run/keyboard.h"
#include "run/reload.h"
#include "test_support.h"

namespace {

class press_test : public scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_test::SetUp();
        standin::state.num_devs = 1;
        standin::device d = stick(JOYCAPS_HASPOV, 8, "Stick");
        d.report_hats = 2;
        d.rings = true;
        standin::state.devices = {d};
    }

    // Starts on `text` as p.ini; the clock's time then is 0 of events().
    void start(const std::string& text) {
        write("p.ini", text);
        captured c;
        ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
        loop_passes(0);
        standin::state.sent.clear();
        t0_ = standin::state.now_ms;
    }

    // What the stick reads from `at` ms on: its two hats and its buttons.
    struct move {
        DWORD at;
        DWORD hat;
        unsigned buttons = 0;
        DWORD hat2 = JOY_POVCENTERED;
    };

    // The loop's passes and waits until `until` ms, the stick reporting
    // each move at its time (a wait ends for it then); what they wrote.
    captured play(const std::vector<move>& moves, DWORD until) {
        std::size_t next = 0;
        auto apply = [&] {
            const move& m = moves[next++];
            stick_reading& r = standin::state.devices[0].report;
            r.hat[0] = m.hat;
            r.hat[1] = m.hat2;
            r.buttons = m.buttons;
        };
        for (const move& m : moves) standin::state.reports_at.push_back(t0_ + m.at);
        standin::state.on_report = apply;
        // A move at the start is there for the first pass.
        while (!standin::state.reports_at.empty() && standin::state.reports_at.front() == standin::state.now_ms) {
            standin::state.reports_at.pop_front();
            apply();
        }
        captured c = capture([&] {
            do {
                poll_pass(::run);
                wait_between_passes(::run);
            } while (static_cast<LONG>(standin::state.now_ms - (t0_ + until)) < 0);
            poll_pass(::run);
        });
        standin::state.on_report = nullptr;
        return c;
    }

    // Every key event since start, as "TIME down NAME" with the time from
    // start in ms; a letter's key in numpad mode as its keypad key.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const standin::key_sent& e : standin::state.sent) {
            const key_name* k = e.form == key_form::keypad ? keypad_twin(*e.key) : e.key;
            out.push_back(std::to_string(e.at - t0_) + (e.down ? " down " : " up ") + k->name);
        }
        return out;
    }

    DWORD t0_ = 0;
};

using lines = std::vector<std::string>;
const DWORD fwd = 0, right = 9000, back = 18000, left = 27000, centred = JOY_POVCENTERED;

TEST_F(press_test, a_tap_lasts_tap_time_whether_the_hat_stays_or_flicks) {
    start("fwd tap F1\nbck tap F2\ntap-time 60\n");
    play({{0, fwd}, {200, centred}, {300, back}, {310, centred}}, 500);  // the second a flick of 10 ms
    EXPECT_EQ(events(), (lines{"0 down F1", "60 up F1", "300 down F2", "360 up F2"}));
}

TEST_F(press_test, taps_of_one_key_queue_with_tap_time_up_between_them) {
    start("fwd tap KeyA\nbck tap KeyB\n");
    play({{0, fwd}, {5, centred}, {10, fwd}, {15, centred}, {20, fwd}, {25, back}, {30, centred}}, 400);
    // Another key's tap does not wait.
    EXPECT_EQ(events(), (lines{"0 down KeyA", "25 down KeyB", "50 up KeyA", "75 up KeyB", "100 down KeyA",
                               "150 up KeyA", "200 down KeyA", "250 up KeyA"}));
}

TEST_F(press_test, a_repeat_taps_at_once_after_the_delay_then_every_interval_until_the_hat_leaves) {
    start("right repeat KeyB\nrepeat-time 300 100\ntap-time 40\n");
    play({{0, right}, {520, centred}}, 800);  // leaves during the press of 500: it keeps its length
    EXPECT_EQ(events(), (lines{"0 down KeyB", "40 up KeyB", "300 down KeyB", "340 up KeyB", "400 down KeyB",
                               "440 up KeyB", "500 down KeyB", "540 up KeyB"}));
}

TEST_F(press_test, a_repeat_waits_tap_time_up_when_its_interval_is_shorter) {
    start("right repeat KeyB\nrepeat-time 100 20\ntap-time 30\n");
    play({{0, right}, {250, centred}}, 400);
    EXPECT_EQ(events(), (lines{"0 down KeyB", "30 up KeyB", "100 down KeyB", "130 up KeyB", "160 down KeyB",
                               "190 up KeyB", "220 down KeyB", "250 up KeyB"}));
}

TEST_F(press_test, a_toggle_stays_down_after_the_hat_leaves_and_goes_up_at_the_next_entry) {
    start("bck toggle KeyC\n");
    play({{0, back}, {30, centred}, {530, back}, {560, centred}, {700, back}}, 800);
    EXPECT_EQ(events(), (lines{"0 down KeyC", "530 up KeyC", "700 down KeyC"}));
}

TEST_F(press_test, a_long_press_sends_the_short_keys_before_long_time_and_the_long_keys_after) {
    start("left KeyA long KeyB\nlong-time 300\n");
    // 299 ms: short, KeyA tapped as the hat leaves; 300 ms: long, KeyB held
    // from then on until the hat leaves.
    play({{0, left}, {299, centred}, {500, left}, {800, right}, {900, centred}}, 1000);
    EXPECT_EQ(events(), (lines{"299 down KeyA", "349 up KeyA", "800 down KeyB", "800 up KeyB"}));
    standin::state.sent.clear();
    t0_ = standin::state.now_ms;
    play({{0, left}, {450, centred}}, 500);
    EXPECT_EQ(events(), (lines{"300 down KeyB", "450 up KeyB"}));
}

TEST_F(press_test, the_long_press_takes_its_own_mode) {
    start("fwd KeyA long tap KeyB\nright KeyA long toggle KeyC\nleft toggle KeyD long KeyE\nbck KeyA long repeat KeyF\n");
    play({{0, fwd}, {600, centred}, {700, right}, {1100, centred}, {1200, right}, {1600, centred}, {1700, left},
          {1800, centred}, {1900, left}, {2000, centred}, {2100, back}, {2890, centred}},
         3000);
    EXPECT_EQ(events(), (lines{// long tap
                               "300 down KeyB", "350 up KeyB",
                               // long toggle: on at the first long press, off at the second
                               "1000 down KeyC", "1500 up KeyC",
                               // short toggle: flipped as the hat leaves
                               "1800 down KeyD", "2000 up KeyD",
                               // long repeat: from the long press on
                               "2400 down KeyF", "2450 up KeyF", "2800 down KeyF", "2850 up KeyF"}));
}

TEST_F(press_test, the_up_button_pressed_or_let_go_leaves_the_sector) {
    start("button 1\nfwd tap F1\nup-fwd tap F2\nup repeat F3\n");
    play({{0, fwd}, {100, fwd, 1}, {200, fwd}, {300, centred, 1}, {320, centred}}, 500);
    EXPECT_EQ(events(), (lines{"0 down F1", "50 up F1", "100 down F2", "150 up F2", "200 down F1", "250 up F1",
                               "300 down F3", "350 up F3"}));
}

TEST_F(press_test, letters_after_a_mode_word_are_plain_keys_in_the_profiles_mode) {
    start("mode numpad\nfwd hold FL\nbck tap B\n");
    play({{0, fwd}, {100, back}, {200, centred}}, 300);
    // No counter-tap, no Home at the centre: the keys alone.
    EXPECT_EQ(events(), (lines{"0 down Numpad4", "0 down Numpad8", "100 up Numpad4", "100 up Numpad8",
                               "100 down Numpad2", "150 up Numpad2"}));
}

TEST_F(press_test, the_centre_is_tapped_only_when_the_hats_centre_says_so) {
    start("centre Escape\nfwd tap F1\nbck F\n");
    // From a plain value to a mode word's is not to the centre.
    play({{0, fwd}, {100, centred}, {200, back}, {300, fwd}, {400, centred}}, 500);
    EXPECT_EQ(events(), (lines{"0 down F1", "50 up F1", "100 down Escape", "100 up Escape", "200 down ArrowUp",
                               "300 up ArrowUp", "300 down ArrowDown", "300 up ArrowDown", "300 down F1",
                               "350 up F1", "400 down Escape", "400 up Escape"}));
}

TEST_F(press_test, without_a_centre_line_a_mode_word_taps_nothing_at_the_centre) {
    start("fwd tap F1\nbck F\n");
    play({{0, fwd}, {100, centred}}, 200);
    EXPECT_EQ(events(), (lines{"0 down F1", "50 up F1"}));
}

TEST_F(press_test, a_tap_or_a_toggle_never_touches_a_key_another_hat_holds) {
    start("fwd KeyA\n[Coolie]\nhat 2\nfwd tap KeyA+KeyB\nbck toggle KeyA\n");
    // Both at once: the first hat's KeyA, the tap's KeyB alone; then the
    // toggle leaves KeyA to the first hat.
    play({{0, fwd, 0, fwd}, {100, fwd, 0, back}, {200, centred}}, 300);
    EXPECT_EQ(events(), (lines{"0 down KeyA", "0 down KeyB", "50 up KeyB", "200 up KeyA"}));
}

TEST_F(press_test, a_key_that_a_tap_holds_stays_down_for_a_hat_that_takes_it) {
    start("fwd tap KeyA\ntap-time 100\n[Coolie]\nhat 2\nfwd KeyA\n");
    play({{0, fwd}, {50, fwd, 0, fwd}, {150, centred}}, 300);
    EXPECT_EQ(events(), (lines{"0 down KeyA", "150 up KeyA"}));
}

TEST_F(press_test, a_stop_lets_go_of_a_toggle_a_hold_and_a_press_under_way) {
    start("fwd toggle KeyC\ntap-time 500\nbck KeyA long KeyG\n[Coolie]\nhat 2\nfwd tap KeyD\nbck hold KeyE\n");
    play({{0, fwd}, {50, centred}, {100, centred, 0, fwd}, {150, back, 0, back}}, 200);
    install_interrupt_handler(::run);
    const std::string stop = std::to_string(standin::state.now_ms - t0_);
    capture([] { release_on_interrupt(stop_cause::ctrl_c); });
    // The long press waited for comes neither short nor long.
    play({}, 600);
    EXPECT_EQ(events(), (lines{"0 down KeyC", "100 down KeyD", "150 down KeyE", stop + " up KeyC", stop + " up KeyD",
                               stop + " up KeyE"}));
}

TEST_F(press_test, an_unplugged_stick_lets_go_of_its_toggle_and_sends_no_short_press) {
    start("fwd toggle KeyC\nbck KeyA long KeyB\n[Coolie]\nhat 2\nfwd toggle KeyD\n");
    play({{0, fwd, 0, fwd}, {50, centred}, {100, back}}, 150);
    standin::state.devices[0].read_result = JOYERR_UNPLUGGED;
    const std::string unplugged = std::to_string(standin::state.now_ms - t0_);
    play({}, 400);
    EXPECT_EQ(events(), (lines{"0 down KeyC", "0 down KeyD", unplugged + " up KeyC", unplugged + " up KeyD"}));
}

TEST_F(press_test, a_save_lets_go_of_a_toggle) {
    start("fwd toggle KeyC\n");
    play({{0, fwd}, {50, centred}}, 100);
    write("p.ini", "fwd toggle KeyC\ntap-time 40\n");
    standin::state.early_wakes.push_back({1, wake_cause::files_changed});
    const DWORD saved = standin::state.now_ms - t0_ + 1;
    play({}, saved + reload_settle_ms + 100);
    EXPECT_EQ(events(), (lines{"0 down KeyC", std::to_string(saved + reload_settle_ms) + " up KeyC"}));
}

TEST_F(press_test, a_bad_save_of_a_press_mode_keeps_the_profile_and_its_toggle) {
    start("fwd toggle KeyC\n");
    play({{0, fwd}, {50, centred}}, 100);
    write("p.ini", "fwd toggle KeyC\nrepeat-time 400\n");
    standin::state.early_wakes.push_back({1, wake_cause::files_changed});
    captured c = play({}, 100 + reload_settle_ms + 100);
    EXPECT_EQ(c.err, "p.ini:2: Invalid value 400 of a key repeat-time: two times are needed, the delay and the "
                     "interval, each from 20 to 5000 ms; the profile stays as it was\n");
    EXPECT_EQ(events(), (lines{"0 down KeyC"}));
}

TEST_F(press_test, another_profile_taking_over_lets_go_of_a_toggle) {
    write("game.ini", "program game.exe\nfwd F\n");
    start("fwd toggle KeyC\n");
    ::run.profiles.clear();
    captured c;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini", "game.ini"}, c), 1) << c.err;
    standin::state.focus.known = true;
    standin::state.focus.shown = "other.exe";
    standin::state.focus.names = {"other.exe"};
    play({{0, fwd}, {50, centred}}, 100);
    standin::state.focus.shown = "game.exe";
    standin::state.focus.names = {"game.exe"};
    // The next pass asks the focus.
    const std::string switched = std::to_string(standin::state.now_ms - t0_);
    play({}, 300);
    EXPECT_EQ(events(), (lines{"0 down KeyC", switched + " up KeyC"}));
}

TEST_F(press_test, the_wait_ends_for_the_next_press_alone_and_holds_the_fine_timer_only_meanwhile) {
    start("fwd tap F1\n");
    standin::state.waits.clear();
    play({{0, fwd}, {10, centred}}, 2000);
    std::vector<DWORD> waits;
    for (const standin::wait_call& w : standin::state.waits) waits.push_back(w.max_ms);
    // The hat's report at 10, the key up at 50, then asleep at rest.
    // The interval's rest after it.
    EXPECT_EQ(waits, (std::vector<DWORD>{50, 40, 60, 1000, 1000}));
    EXPECT_EQ(standin::state.wake_withins, (std::vector<DWORD>{50, 40}));
    EXPECT_EQ(standin::state.timer_periods, (std::vector<int>{1, -1}));
    EXPECT_EQ(events(), (lines{"0 down F1", "50 up F1"}));
}

TEST_F(press_test, a_timed_key_event_in_the_wait_reads_no_stick) {
    start("fwd tap F1\n");
    standin::state.devices[0].report.hat[0] = fwd;
    capture([] { poll_pass(::run); });
    standin::state.joy_calls.clear();
    standin::state.waits.clear();
    capture([] { wait_between_passes(::run); });
    EXPECT_EQ(events(), (lines{"0 down F1", "50 up F1"}));
    EXPECT_EQ(standin::state.waits.size(), 2u);  // to the key up, then the rest of the interval
    EXPECT_TRUE(standin::state.joy_calls.empty());
}

TEST_F(press_test, the_trace_shows_each_timed_press_down_and_up) {
    start("debug yes\nfwd tap F1\nleft KeyA long toggle ControlLeft+KeyB\n[Coolie]\nhat 2\nbck repeat B\n");
    captured c = play({{0, fwd}, {100, left}, {500, centred, 0, back}, {530, centred}}, 600);
    EXPECT_EQ(c.out,
              "tap F1 down\ntap F1 up\nlong toggle ControlLeft+KeyB down\n[Coolie] repeat B down\n"
              "[Coolie] repeat B up\n");
}

}  // namespace
