/*
 * Checks the claim that a start of hatkeys makes on its session: how often it is made, under what
 * key, and what is printed and returned when it is refused. A test scripts the answer in
 * standin::state.session_claim, calls start_up or run_program, and then reads the counters and
 * call logs kept in the same standin::state. That state outlives a single call, so a test that
 * starts the program more than once resets it, or the one counter it reads, in between.
 */
#include "run/single_run.h"

#include "app/main.h"
#include "test_support.h"

namespace {

class single_run : public scratch_folder_test {};

TEST_F(single_run, a_second_start_stops_before_the_joystick_and_the_keyboard) {
    const struct {
        const char* what;
        // Two flags, because there are three answers: taken (go on), held (stop), and neither,
        // where the claim could not be decided. The last one goes on as well, after a warning that
        // quotes `problem`.
        bool taken, held;
        unsigned long holder;
        const char* problem;
        // Serves as the expected return value of start_up and as the number of keyboard opens: 1
        // and one open after a start, 0 and none after a refusal.
        int started;
        std::string err;
    } cases[] = {
        // Started: the stick's line of its search follows.
        {"free", true, false, 0, "", 1, "16 16\n"},
        {"held", false, true, 4321, "", 0,
         "Another hatkeys (process 4321) is running, and two would send every key twice: stop process 4321\n"},
        {"held by one whose id cannot be read", false, true, 0, "", 0,
         "Another hatkeys is running, and two would send every key twice: stop process 0\n"},
        {"cannot be told", false, false, 0, "/tmp/hatkeys-1000: Permission denied", 1,
         "Cannot tell whether another hatkeys runs (/tmp/hatkeys-1000: Permission denied); going on\n16 16\n"},
    };
    for (const auto& c : cases) {
        // The empty mode adds no argument, so each row runs as "hatkeys p.ini" and as "hatkeys
        // --wait p.ini". Waiting for a stick must not turn into waiting for the other process to
        // end.
        for (const char* mode : {"", "--wait"}) {
            reset_program();
            write("p.ini", "fwd F\n");
            one_stick();
            standin::state.session_claim = run_claim{};
            standin::state.session_claim.taken = c.taken;
            standin::state.session_claim.held = c.held;
            standin::state.session_claim.holder = c.holder;
            standin::state.session_claim.problem = c.problem;
            std::vector<std::string> args = {"hatkeys"};
            if (*mode) args.push_back(mode);
            args.push_back("p.ini");
            captured out;
            EXPECT_EQ(run_with_args(start_up, args, out), c.started) << c.what << " " << mode;
            EXPECT_EQ(out.err, c.err) << c.what << " " << mode;
            // The count has to be 1 again in each of the eight runs, which holds only because
            // reset_program puts it back to 0.
            EXPECT_EQ(standin::state.session_claims, 1) << c.what << " " << mode;
            // Refused: no joystick was looked at and no keyboard opened.
            EXPECT_EQ(standin::state.joy_calls.empty(), c.started == 0) << c.what << " " << mode;
            EXPECT_EQ(standin::state.keyboard_opens, c.started) << c.what << " " << mode;
            EXPECT_TRUE(standin::state.sent.empty()) << c.what << " " << mode;
        }
    }
}

TEST_F(single_run, a_start_that_waits_for_its_stick_holds_the_claim_while_it_waits) {
    write("p.ini", "fwd F\n");
    captured out;
    // No stick is set up here, so the search comes back empty and --wait turns that into a message
    // and a start. The claim counted below was therefore made without any stick being found.
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", "--wait", "p.ini"}, out), 1);
    EXPECT_EQ(out.err, "No joystick with POV yet: waiting for one\n");
    EXPECT_EQ(standin::state.session_claims, 1);
}

TEST_F(single_run, only_a_run_that_sends_keys_claims_the_session) {
    write("p.ini", "fwd F\n");
    write("bad.ini", "fwd X\n");
    standin::state.session_claim = run_claim{};
    // The claim is held so that a run which reaches it gives itself away twice, in the counter and
    // by the refusal on stderr. The two checks in the loop must agree in each row.
    standin::state.session_claim.held = true;
    standin::state.session_claim.holder = 4321;
    const struct {
        std::vector<std::string> args;
        int claims;
    } cases[] = {
        {{"hatkeys", "--list"}, 0},   {{"hatkeys", "--watch", "p.ini"}, 0}, {{"hatkeys", "--help"}, 0},
        {{"hatkeys", "--version"}, 0}, {{"hatkeys", "--wiat"}, 0},
        // A bad profile is reported before the claim, which it never makes.
        {{"hatkeys", "bad.ini"}, 0},   {{"hatkeys", "p.ini"}, 1},
    };
    for (const auto& c : cases) {
        // The counter alone goes back to 0: the held claim scripted above has to stay in force for
        // the rows that follow.
        standin::state.session_claims = 0;
        captured out;
        run_with_args(run_program, c.args, out);
        EXPECT_EQ(standin::state.session_claims, c.claims) << c.args.back();
        EXPECT_EQ(out.err.find("Another hatkeys") != std::string::npos, c.claims == 1) << c.args.back();
    }
}

// One claim for the session, whatever the profiles: one run follows every
// stick, so a second run of other profiles is refused too.
TEST_F(single_run, the_session_is_claimed_once_whatever_the_profiles) {
    write("profiles/a.ini", "fwd F\n");
    write("profiles/b.ini", "fwd B\nprogram game.exe\n");
    captured out;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "--wait", "profiles"}, out), 1) << out.err;
    // Two profiles in the folder still give one key, and it carries no file name. That is why the
    // second run below, given just one of the files, meets the same claim.
    EXPECT_EQ(standin::state.claimed_keys, std::vector<std::string>{"session"});

    // Without this the keys of the first run would still be in claimed_keys, and the last check
    // would find "session" twice.
    reset_program();
    standin::state.session_claim = run_claim{};
    standin::state.session_claim.held = true;
    standin::state.session_claim.holder = 77;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "profiles/b.ini"}, out), 0);
    EXPECT_EQ(out.err, "Another hatkeys (process 77) is running, and two would send every key twice: stop process 77\n");
    EXPECT_EQ(standin::state.claimed_keys, std::vector<std::string>{"session"});
}

}  // namespace
