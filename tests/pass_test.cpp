// One pass of the loop and the wait after it: the road of one event from
// the stick to the keys, and the work that the wait does without a pass.
#include "run/pass.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const int L = 1, R = 2, U = 4, F = 16;

class one_pass : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        run.sticks[0].joyid = 0;
    }
};

TEST_F(one_pass, the_road_of_one_event) {
    test_profile().print_log = 1;
    test_profile().button_no = 2;
    test_profile().profile[1][7] = F | L | U;
    standin::state.pov = 31500;
    standin::state.button_word = 2;
    captured c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.err, "Dir  315 up\n");
    EXPECT_EQ(c.out, "LUF\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down L", "down U", "down F"}));
    EXPECT_EQ(run.holds[0].state, 21);

    standin::state.sent.clear();
    c = capture([] { poll_pass(run); });  // same readings: nothing
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(standin::state.sent.empty());

    standin::state.pov = 65535;
    standin::state.button_word = 0;
    c = capture([] { poll_pass(run); });
    EXPECT_EQ(c.err, "Dir  off   \n-R\n-D\n-B\n");
    EXPECT_EQ(c.out, " None\n");
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up L", "up U", "up F", "down R", "up R", "down D",
                                                       "up D", "down B", "up B", "down Home", "up Home"}));
}

TEST_F(one_pass, an_unplugged_stick_releases_the_keys_instead_of_holding_forward) {
    test_profile().profile[0][0] = F;
    test_profile().profile[0][2] = R;
    standin::state.pov = 9000;
    poll_pass(run);
    EXPECT_EQ(run.holds[0].state, R);
    standin::state.pos_ex_result = JOYERR_UNPLUGGED;
    standin::state.pos_result = JOYERR_UNPLUGGED;
    poll_pass(run);
    EXPECT_EQ(run.holds[0].state, 0);
}

TEST_F(one_pass, a_profile_without_entries_never_sends_a_key) {
    test_profile().button_no = 1;
    const DWORD readings[] = {0, 4500, 9000, 31500, 65535};
    for (DWORD pov : readings)
        for (UINT buttons : {0u, 1u}) {
            standin::state.pov = pov;
            standin::state.button_word = buttons;
            poll_pass(run);
        }
    EXPECT_TRUE(standin::state.sent.empty());
}

// A saved profile's reading and a timed press due in one wait: each ends
// the wait at its own time, the earlier first, and the wait goes on to the
// end of the interval; the stick is not read for either.
class due_in_the_wait : public scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_test::SetUp();
        one_stick();
    }
};

TEST_F(due_in_the_wait, a_save_and_a_timed_press_each_at_its_own_time) {
    const struct {
        const char* what;
        const char* profile;
        const char* saved;
        std::vector<std::string> events;  // "TIME down KEY" from the pass that moved the hat
        std::vector<DWORD> waits;
    } cases[] = {
        // The tap's key up at 50 before the reading at 130 (the change at
        // 30 and reload_settle_ms), then the new tap's key up at 180.
        {"the press first", "fwd tap F1\n", "fwd tap F2\n",
         {"0 down F1", "50 up F1", "130 down F2", "180 up F2"}, {50, 20, 80, 50, 820}},
        // The reading at 130 before the long press at 300, which the save
        // makes anew from 130.
        {"the reading first", "fwd F1 long F2\n", "fwd F1 long F3\n", {"430 down F3"}, {300, 100, 300, 570}},
    };
    for (const auto& c : cases) {
        reset_program();
        one_stick();
        write("p.ini", c.profile);
        captured out;
        ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, out), 1) << out.err;
        run.poll_interval = 1000;
        standin::state.pov = 0;
        const DWORD t0 = standin::state.now_ms;
        capture([] { poll_pass(run); });
        write("p.ini", c.saved);
        standin::state.joy_calls.clear();
        standin::state.waits.clear();
        standin::state.wake_withins.clear();
        standin::state.early_wakes.push_back({30, wake_cause::files_changed});
        out = capture([] { wait_between_passes(run); });
        EXPECT_EQ(out.out, "Reloaded profile p.ini\n") << c.what;
        std::vector<std::string> events;
        for (const standin::key_sent& e : standin::state.sent)
            events.push_back(std::to_string(e.at - t0) + (e.down ? " down " : " up ") + e.key->name);
        EXPECT_EQ(events, c.events) << c.what;
        std::vector<DWORD> waits;
        for (const standin::wait_call& w : standin::state.waits) waits.push_back(w.max_ms);
        EXPECT_EQ(waits, c.waits) << c.what;
        // The platform was told the due work's time at every wait but the
        // last, which had none.
        EXPECT_EQ(standin::state.wake_withins, std::vector<DWORD>(c.waits.begin(), c.waits.end() - 1)) << c.what;
        EXPECT_EQ(standin::state.now_ms - t0, 1000u) << c.what;
        EXPECT_TRUE(standin::state.joy_calls.empty()) << c.what;
    }
}

}  // namespace
