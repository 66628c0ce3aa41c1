/*
 * Runs release_on_interrupt against hat 0 and checks the key events recorded in
 * standin::state.sent: the held keys go up and nothing is sent afterwards. Keys come to be held
 * through poll_pass, or by setting the hold's state directly. The handler takes only the event, so
 * install_interrupt_handler must have been given the run first. The stick's id is set again after
 * each reset_program. The last case makes the release from one thread while passes run on another.
 */
#include "run/interrupt.h"

#include <atomic>
#include <set>
#include <thread>

#include "run/keyboard.h"
#include "app/main.h"
#include "test_support.h"

namespace {

const int L = 1, U = 4, F = 16, B = 32;

class interrupt : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        run.sticks[0].joyid = 0;
        install_interrupt_handler(run);
        // Emptied so that the next case counts only the handler that polling_loop installs itself.
        standin::state.ctrl_handlers.clear();
    }
};

TEST_F(interrupt, the_loop_installs_the_handler_before_its_first_pass) {
    standin::state.sleeps_before_stop = 1;
    EXPECT_THROW(polling_loop(run), standin::stop_loop);
    ASSERT_EQ(standin::state.ctrl_handlers.size(), 1u);
    EXPECT_EQ(standin::state.ctrl_handlers[0], &release_on_interrupt);
}

TEST_F(interrupt, releases_exactly_the_held_keys_and_nothing_after) {
    const stop_cause events[] = {stop_cause::ctrl_c, stop_cause::ctrl_break, stop_cause::window_closed};
    for (stop_cause event : events) {
        reset_program();
        run.sticks[0].joyid = 0;
        install_interrupt_handler(run);
        test_profile().profile[0][7] = L | U | F;
        test_profile().profile[0][4] = B;
        // 31500 / 4500 is sector 7, so the pass holds L, U and F, a mask of 1 + 4 + 16 = 21.
        standin::state.pov = 31500;
        poll_pass(run);
        standin::state.sent.clear();
        captured c = capture([&] { EXPECT_FALSE(release_on_interrupt(event)); });
        EXPECT_EQ(sent_events(), (std::vector<std::string>{"up L", "up U", "up F"})) << static_cast<int>(event);
        EXPECT_EQ(c.out + c.err, "");
        EXPECT_EQ(run.holds[0].state, 0);

        // The loop may still run a pass before the process ends: it sends nothing.
        standin::state.sent.clear();
        // Sector 4 holds B, so without the stop this pass would send B down and the centred one
        // after it B up.
        standin::state.pov = 18000;
        poll_pass(run);
        standin::state.pov = 65535;
        poll_pass(run);
        EXPECT_TRUE(standin::state.sent.empty()) << static_cast<int>(event);
    }
}

TEST_F(interrupt, with_nothing_held_sends_nothing) {
    EXPECT_FALSE(release_on_interrupt(stop_cause::ctrl_c));
    EXPECT_TRUE(standin::state.sent.empty());
}

TEST_F(interrupt, a_second_event_releases_nothing_twice) {
    run.holds[0].state = F;
    release_on_interrupt(stop_cause::ctrl_c);
    release_on_interrupt(stop_cause::window_closed);
    EXPECT_EQ(sent_events(), std::vector<std::string>{"up F"});
}

// The handler runs on a thread of its own while the loop changes keys. Let
// them race many times: afterwards no key may be down and the last events
// must be key ups.
TEST_F(interrupt, racing_the_loop_leaves_no_key_down) {
    for (int trial = 0; trial < 200; ++trial) {
        reset_program();
        run.sticks[0].joyid = 0;
        test_profile().profile[0][0] = F | L;
        test_profile().profile[0][2] = B | U;
        std::atomic<bool> stop{false};
        std::thread loop([&] {
            for (int pass = 0; !stop; ++pass) {
                // Only the loop thread writes the reading the stand-in answers.
                standin::state.pov = pass % 3 == 0 ? 0 : pass % 3 == 1 ? 9000 : 65535;
                poll_pass(run);
            }
        });
        // The delay grows by 7 microseconds a trial, from 0 to 199 * 7 = 1393, so the release
        // meets the loop at different points of a pass.
        std::this_thread::sleep_for(std::chrono::microseconds(trial * 7));
        release_on_interrupt(stop_cause::ctrl_c);
        std::size_t after_release = standin::state.sent.size();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        stop = true;
        loop.join();

        EXPECT_EQ(standin::state.sent.size(), after_release) << "a key event after the release, trial " << trial;
        // Replays the events in order: a down puts the key in, an up takes it out, so whatever
        // remains was left down.
        std::set<const key_name*> down;
        for (const standin::key_sent& e : standin::state.sent) {
            if (e.down) {
                down.insert(e.key);
            } else {
                down.erase(e.key);
            }
        }
        EXPECT_TRUE(down.empty()) << "a key left down, trial " << trial;
        EXPECT_EQ(run.holds[0].state, 0);
    }
}

}  // namespace
