/*
 * Runs the program's start-up and its polling loop against simulated joysticks, keyboard and
 * timer, and checks what they print, send and call. The polling tests skip start-up: they give the
 * global run a stick and let the loop go until the simulated sleep throws. The start-up tests
 * write real profiles into a scratch folder and pass a command line to start_up, which returns 1
 * when polling may begin and 0 when the program should end. Their checks fix the order of its
 * steps: profiles first, then the search for joysticks, then the keyboard.
 */
#include "app/main.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "test_support.h"

namespace {

// Bits of a profile cell, one for each direction, placed as the letters stand in "LRUDFB": F has
// index 4, so its bit is 1 << 4 = 16.
const int L = 1, R = 2, F = 16;

class poll : public program_test {
protected:
    // The stick gets its id after the base set-up, so nothing done there can undo it. A fresh run
    // has joyid -1, which means no stick was found yet.
    void SetUp() override {
        program_test::SetUp();
        run.sticks[0].joyid = 0;
    }
};

TEST_F(poll, the_loop_reads_changes_and_then_waits_100_ms_in_every_pass) {
    test_profile().profile[0][0] = F;
    standin::state.pov = 0;
    // The loop is left by the stop_loop exception once this many sleeps are recorded, and the test
    // then reads what it did.
    standin::state.sleeps_before_stop = 3;
    EXPECT_THROW(polling_loop(run), standin::stop_loop);
    EXPECT_EQ(standin::state.sleeps, (std::vector<DWORD>(3, 100)));
    EXPECT_EQ(standin::state.joy_calls.size(), 6u);
    // The hat stays at 0 through all the passes, yet F goes down once: an unchanged reading sends
    // nothing more.
    EXPECT_EQ(sent_events(), std::vector<std::string>{"down F"});
}

// The border lies between 99 and 100 ms: 99 asks for a timer period of 1, 100 asks for none. Three
// passes leave a single entry, so the request is made once and not in each pass.
TEST_F(poll, the_profile_sets_the_wait_and_short_waits_get_a_fine_timer) {
    const struct {
        int interval;
        std::vector<int> periods;
    } cases[] = {
        {100, {}}, {1, {1}}, {10, {1}}, {99, {1}}, {250, {}}, {1000, {}},
    };
    for (const auto& c : cases) {
        // The reset clears the sleeps and timer periods recorded for the row before. It also
        // resets the run, so the stick and the interval have to be set after it.
        reset_program();
        run.sticks[0].joyid = 0;
        run.poll_interval = c.interval;
        standin::state.sleeps_before_stop = 3;
        EXPECT_THROW(polling_loop(run), standin::stop_loop);
        EXPECT_EQ(standin::state.sleeps, (std::vector<DWORD>(3, static_cast<DWORD>(c.interval)))) << c.interval;
        EXPECT_EQ(standin::state.timer_periods, c.periods) << c.interval;
        EXPECT_EQ(standin::state.joy_calls.size(), 6u) << c.interval;
    }
}

// Start-up runs against real files: the profile is opened by its path.
class start : public scratch_folder_test {
protected:
    // Within this fixture the plain name run means this function, so the tests reach the program's
    // global state as ::run.
    int run(std::vector<std::string> args, captured& out) { return run_with_args(start_up, args, out); }
};

TEST_F(start, without_an_argument_reads_default_ini) {
    captured c;
    EXPECT_EQ(run({"hatkeys"}, c), 0);
    EXPECT_EQ(c.err, "Failed to read file default.ini\n");
    EXPECT_TRUE(standin::state.joy_calls.empty());

    // The first run failed for want of this file. The captured texts hold the latest run alone, so
    // c can be used again.
    write("default.ini", "fwd F\nbutton 4\n");
    one_stick();
    EXPECT_EQ(run({"hatkeys"}, c), 1);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    EXPECT_EQ(c.err, "16 16\n");
    EXPECT_EQ(test_profile().profile[0][0], F);
    EXPECT_EQ(::run.sticks[0].joyid, 0);
}

// The default.ini written here would set the cell to 16 if it were read. An empty argument counts
// as a path too, and the message then ends in an empty name.
TEST_F(start, a_missing_path_does_not_fall_back_to_default_ini) {
    write("default.ini", "fwd F\n");
    captured c;
    EXPECT_EQ(run({"hatkeys", "missing.ini"}, c), 0);
    EXPECT_EQ(c.err, "Failed to read file missing.ini\n");
    EXPECT_EQ(test_profile().profile[0][0], 0);
    EXPECT_EQ(run({"hatkeys", ""}, c), 0);
    EXPECT_EQ(c.err, "Failed to read file \n");
}

// Every argument is a profile: any one that cannot be read stops the start,
// as the first does.
TEST_F(start, every_argument_is_a_profile) {
    write("a.ini", "program game.exe\nfwd L\n");
    write("b.ini", "fwd R\n");
    one_stick();
    captured c;
    EXPECT_EQ(run({"hatkeys", "a.ini", "b.ini", "c.ini"}, c), 0);
    EXPECT_EQ(c.err, "Failed to read file c.ini\n");
    EXPECT_TRUE(standin::state.joy_calls.empty());
    EXPECT_EQ(run({"hatkeys", "a.ini", "b.ini"}, c), 1);
    // Profiles keep the order of the arguments. The count of 2 also shows that the failed start
    // just before left none behind.
    ASSERT_EQ(::run.profiles.size(), 2u);
    EXPECT_EQ(::run.profiles[0].settings.profile[0][0], L);
    EXPECT_EQ(::run.profiles[1].settings.profile[0][0], R);
}

TEST_F(start, a_bad_profile_ends_before_any_joystick_is_looked_at) {
    write("bad.ini", "fwd F\nbck FB\n");
    // A stick is present, so the empty joy_calls below is due to the bad profile and not to a lack
    // of devices.
    one_stick();
    captured c;
    EXPECT_EQ(run({"hatkeys", "bad.ini"}, c), 0);
    EXPECT_EQ(c.err, "Invalid combination of F and B for bck\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(standin::state.joy_calls.empty());
}

TEST_F(start, a_good_profile_without_a_joystick_shows_only_discovery) {
    write("good.ini", "fwd F\n");
    captured c;
    EXPECT_EQ(run({"hatkeys", "good.ini"}, c), 0);
    EXPECT_EQ(c.err, "Can't find joysticks with POV!\n\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(standin::state.sent.empty());
}

TEST_F(start, the_keyboard_is_readied_last_and_its_failure_ends_start_up) {
    write("default.ini", "fwd F\n");
    one_stick();
    standin::state.keyboard_result = false;
    captured c;
    EXPECT_EQ(run({"hatkeys"}, c), 0);
    // The joystick line is already printed when the keyboard fails, which shows that the search
    // comes first.
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    EXPECT_TRUE(standin::state.sent.empty());
    // A start-up that fails before it never gets to the keyboard.
    reset_program();
    // The reset took the stick away but left default.ini on the disk, so the error expected below
    // is the search's and not one about a file.
    standin::state.keyboard_result = false;
    EXPECT_EQ(run({"hatkeys"}, c), 0);
    EXPECT_EQ(c.err, "Can't find joysticks with POV!\n\n");
}

// A folder holds profiles: its *.ini files. One without any is named.
TEST_F(start, a_folder_without_profiles_is_named) {
    // The folder "." is the scratch folder itself, to which this test writes nothing.
    captured c;
    EXPECT_EQ(run({"hatkeys", "."}, c), 0);
    EXPECT_EQ(c.err, "No profiles (*.ini files) in folder .\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(standin::state.joy_calls.empty());
    EXPECT_TRUE(standin::state.sent.empty());
}

}  // namespace
