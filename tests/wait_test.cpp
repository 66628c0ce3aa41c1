// hatkeys --wait: no joystick at start is no failure; it is looked for as a
// lost one is.
#include <fstream>
#include <stdlib.h>
#include <unistd.h>

#include "app/main.h"
#include "test_support.h"

namespace {

class wait_at_start_test : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        char pattern[] = "/tmp/hatkeys_wait_XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
    }
    void TearDown() override {
        std::remove(path_.c_str());
        program_test::TearDown();
    }
    int start(const std::string& profile, std::vector<std::string> options, captured& c) {
        std::ofstream(path_) << profile;
        options.insert(options.begin(), "hatkeys");
        options.push_back(path_);
        return run_with_args(start_up, options, c);
    }
    static standin::device stick(const std::string& name, UINT buttons) {
        standin::device d;
        d.caps = 0x1F;
        d.buttons = buttons;
        d.name = name;
        return d;
    }
    // Runs passes, as the loop does, for `ms` of the stand-in's clock.
    static captured run_for(DWORD ms) {
        DWORD until = standin::state.now_ms + ms;
        return capture([&] {
            while (standin::state.now_ms < until) {
                poll_pass(run);
                wait_for_joystick(run);
            }
        });
    }
    std::string path_;
};

TEST_F(wait_at_start_test, says_so_once_and_takes_the_stick_when_it_comes) {
    standin::state.num_devs = 16;
    captured c;
    EXPECT_EQ(start("fwd F\n", {"--wait"}, c), 1);
    EXPECT_EQ(c.err, "No joystick with POV yet: waiting for one\n");
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(run.sticks[0].lost, 1);
    standin::state.pov = 0;  // what a query would give, were the stick asked
    c = run_for(2500);
    EXPECT_EQ(c.err, "");
    EXPECT_TRUE(standin::state.sent.empty());
    // Nothing but searches, about once a second, while there is none.
    int searches = 0;
    for (const auto& call : standin::state.joy_calls) {
        EXPECT_TRUE(call.function != "joyGetPosEx" && call.function != "joyGetPos") << call.function;
        searches += call.function == "joyConfigChanged";
    }
    EXPECT_EQ(searches, 2);

    standin::state.devices = {stick("Stick", 4)};
    c = run_for(1100);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    EXPECT_EQ(c.err, "");  // the search is quiet: no capability lines
    EXPECT_EQ(run.sticks[0].lost, 0);
    EXPECT_EQ(run.sticks[0].joyid, 0);
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down F"});
}

TEST_F(wait_at_start_test, an_arrival_is_looked_at_at_once) {
    standin::state.num_devs = 16;
    captured c;
    EXPECT_EQ(start("fwd F\n", {"--wait"}, c), 1);
    standin::state.devices = {stick("Stick", 4)};
    standin::state.early_wakes.push_back({5, wake_cause::devices_changed});
    c = capture([] {
        poll_pass(run);
        wait_for_joystick(run);
        poll_pass(run);
    });
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
}

TEST_F(wait_at_start_test, follows_the_profile_rule_and_its_up_button) {
    standin::state.num_devs = 16;
    standin::state.devices = {stick("Stick", 4)};
    captured c;
    EXPECT_EQ(start("joystick Throttle\nbutton 6\n", {"--wait"}, c), 1);
    EXPECT_EQ(c.err, "31 16\nNo joystick Throttle with POV yet: waiting for it\n");
    // A throttle with too few buttons for the up button is passed over, as
    // after an unplug; the one that fits is taken.
    standin::state.devices = {stick("Stick", 4), stick("Throttle", 4)};
    c = run_for(1100);
    EXPECT_EQ(c.out, "");
    standin::state.devices = {stick("Stick", 4), stick("Throttle", 4), stick("Throttle", 8)};
    c = run_for(1100);
    EXPECT_EQ(c.out, "");  // "Throttle" is the first of its kind: still the 4-button one
    EXPECT_EQ(run.sticks[0].lost, 1);
}

TEST_F(wait_at_start_test, a_stick_there_at_start_is_checked_as_without_it) {
    standin::state.num_devs = 1;
    standin::state.devices = {stick("Stick", 4)};
    captured c;
    EXPECT_EQ(start("button 5\n", {"--wait"}, c), 0);
    EXPECT_EQ(c.err, "31 16\nInvalud number of up button 5\nJoystick 0 Stick has 4 buttons: the up button of the first hat is one "
                     "of 1 to 4 (--watch shows their numbers)\n");
    reset_program();
    standin::state.num_devs = 1;
    standin::state.devices = {stick("Stick", 4)};
    EXPECT_EQ(start("button 4\n", {"--wait"}, c), 1);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    EXPECT_EQ(run.sticks[0].lost, 0);
}

TEST_F(wait_at_start_test, without_the_option_nothing_changes) {
    standin::state.num_devs = 16;
    captured c;
    EXPECT_EQ(start("fwd F\n", {}, c), 0);
    EXPECT_EQ(c.err, "Can't find joysticks with POV!\n\n");
    EXPECT_EQ(run.sticks[0].lost, 0);
}

}  // namespace
