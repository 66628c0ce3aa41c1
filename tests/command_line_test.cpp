/*
 * Checks how arguments become a mode and a list of profiles, which default.ini is taken when none
 * is given, and what a failed start prints and returns. The table test hands argument lists
 * straight to parse_command_line. The fixture's tests pass that result on to profile_path, or run
 * start_up and run_program whole, over files in a scratch folder and a simulated stick and
 * console. Those devices live in standin::state, which the program reads as it runs, so a test
 * fills it before each run and calls reset_program between runs.
 */
#include "app/command_line.h"

#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/main.h"
#include "test_support.h"

namespace {

TEST(command_line, options_come_first_and_the_profiles_after_them) {
    using paths = std::vector<std::string>;
    // Each row holds the whole argument list, program name first. The --list row expects no
    // profiles although p.ini follows it: only the run, wait and watch rows keep their paths.
    const struct {
        std::vector<std::string> args;
        program_mode mode;
        paths profiles;
    } cases[] = {
        {{"hatkeys"}, program_mode::run, {}},
        {{"hatkeys", "p.ini"}, program_mode::run, {"p.ini"}},
        {{"hatkeys", "p.ini", "q.ini"}, program_mode::run, {"p.ini", "q.ini"}},
        {{"hatkeys", "profiles"}, program_mode::run, {"profiles"}},
        {{"hatkeys", ""}, program_mode::run, {""}},
        // An option counts only first: after a profile it is one more path.
        {{"hatkeys", "p.ini", "--wait"}, program_mode::run, {"p.ini", "--wait"}},
        {{"hatkeys", "p.ini", "-x.ini"}, program_mode::run, {"p.ini", "-x.ini"}},
        // First, anything that begins with - is an option, known or not; a
        // profile of such a name is given by a path that does not.
        {{"hatkeys", "--WAIT"}, program_mode::unknown_option, {}},
        {{"hatkeys", "-wait"}, program_mode::unknown_option, {}},
        {{"hatkeys", "-?"}, program_mode::unknown_option, {}},
        {{"hatkeys", "-"}, program_mode::unknown_option, {}},
        {{"hatkeys", "--list-all", "p.ini"}, program_mode::unknown_option, {}},
        {{"hatkeys", "./-x.ini"}, program_mode::run, {"./-x.ini"}},
        {{"hatkeys", "--wait", "-x.ini"}, program_mode::wait, {"-x.ini"}},
        {{"hatkeys", "--wait"}, program_mode::wait, {}},
        {{"hatkeys", "--wait", "p.ini", "q.ini"}, program_mode::wait, {"p.ini", "q.ini"}},
        {{"hatkeys", "--wait", ""}, program_mode::wait, {""}},
        {{"hatkeys", "--watch"}, program_mode::watch, {}},
        {{"hatkeys", "--watch", "p.ini"}, program_mode::watch, {"p.ini"}},
        {{"hatkeys", "--watch", "a", "b", "c"}, program_mode::watch, {"a", "b", "c"}},
        {{"hatkeys", "--watch", "--wait"}, program_mode::watch, {"--wait"}},
        {{"hatkeys", "--help"}, program_mode::help, {}},
        {{"hatkeys", "-h"}, program_mode::help, {}},
        {{"hatkeys", "/?"}, program_mode::help, {}},
        {{"hatkeys", "/h"}, program_mode::run, {"/h"}},
        {{"hatkeys", "--list", "p.ini"}, program_mode::list, {}},
        {{"hatkeys", "--version"}, program_mode::version, {}},
    };
    for (const auto& c : cases) {
        // The row is const and argv needs writable char pointers, so they point into this copy,
        // which must outlive the parse. An empty argument still gives a valid pointer, to its
        // terminating NUL. Unlike main's, this argv has no closing null pointer, so only the count
        // bounds it.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        command_line got = parse_command_line(static_cast<int>(argv.size()), argv.data());
        std::string shown = args.size() > 1 ? args[1] : "(none)";
        EXPECT_EQ(got.mode, c.mode) << shown;
        // Given means the list has an entry, not that the entry has text: the row with "" expects
        // one empty path and true.
        EXPECT_EQ(got.profile_given, !c.profiles.empty()) << shown;
        EXPECT_EQ(got.profiles, c.profiles) << shown;
        // args[1] exists in each row that expects unknown_option; the other modes must leave the
        // field empty.
        EXPECT_EQ(got.unknown_option, c.mode == program_mode::unknown_option ? args[1] : "") << shown;
    }
}

// A scratch folder as the current one, with the other places of the profile
// inside it.
class profile_places : public scratch_folder_test {
protected:
    void SetUp() override {
        // The base comes first: the relative mkdir calls and dir_ depend on its folder. In the
        // loop exe precedes exe/profiles, since mkdir makes one level at a time.
        scratch_folder_test::SetUp();
        for (const char* sub : {"exe", "exe/profiles"}) ASSERT_EQ(mkdir(sub, 0755), 0);
        beside = dir_ + "/exe/default.ini";
        in_profiles = dir_ + "/exe/profiles/default.ini";
        // The order is the search order: beside the program, then its profiles folder. Neither
        // file exists yet; each test creates the ones it needs.
        standin::state.profile_places = {beside, in_profiles};
    }
    static std::string chosen(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        return profile_path(parse_command_line(static_cast<int>(argv.size()), argv.data()));
    }
    std::string beside, in_profiles;
};

// The files appear from the last place to the first, so each new one must win over those already
// there.
TEST_F(profile_places, the_current_folder_then_each_other_place_in_order) {
    EXPECT_EQ(chosen({"hatkeys"}), "default.ini");  // none: its open fails with its message
    write(in_profiles, "fwd B\n");
    EXPECT_EQ(chosen({"hatkeys"}), in_profiles);
    write(beside, "fwd R\n");
    EXPECT_EQ(chosen({"hatkeys"}), beside);
    EXPECT_EQ(chosen({"hatkeys", "--wait"}), beside);
    EXPECT_EQ(chosen({"hatkeys", "--watch"}), beside);
    write("default.ini", "fwd L\n");
    EXPECT_EQ(chosen({"hatkeys"}), "default.ini");
    // A path on the command line is taken as it is, there or not.
    EXPECT_EQ(chosen({"hatkeys", "missing.ini"}), "missing.ini");
    // default.ini exists in all three places by now, so a missing path that was named must not
    // fall back to any of them.
    EXPECT_EQ(chosen({"hatkeys", "--wait", "missing.ini"}), "missing.ini");
}

TEST_F(profile_places, a_folder_is_no_profile_elsewhere_but_counts_here) {
    // The folder bears the very name looked for, so a search that tested only for existence would
    // stop at it instead of going on to in_profiles.
    ASSERT_EQ(mkdir(beside.c_str(), 0755), 0);
    EXPECT_EQ(chosen({"hatkeys"}), "default.ini");
    write(in_profiles, "fwd B\n");
    EXPECT_EQ(chosen({"hatkeys"}), in_profiles);
    // Whatever is called default.ini here is the profile, and fails as one.
    ASSERT_EQ(mkdir("default.ini", 0755), 0);
    EXPECT_EQ(chosen({"hatkeys"}), "default.ini");
    captured c;
    // start_up returns 0 when it fails and 1 when the program may go on, the reverse of the exit
    // status that run_program gives below.
    EXPECT_EQ(run_with_args(start_up, {"hatkeys"}, c), 0);
    EXPECT_EQ(c.err, "default.ini is not read: a profile is a plain file, and this is a folder\n");
    EXPECT_EQ(c.out, "");
}

TEST_F(profile_places, a_profile_found_elsewhere_is_named_and_read) {
    write(in_profiles, "fwd B\n");
    standin::state.num_devs = 1;
    standin::device d;
    d.caps = JOYCAPS_HASPOV;
    d.name = "Stick";
    standin::state.devices = {d};
    captured c;
    EXPECT_EQ(run_with_args(start_up, {"hatkeys"}, c), 1);
    EXPECT_EQ(c.out, "Using profile " + in_profiles + "\nFound joystick 0 Stick with 0 buttons and POV\n");
    // Shows that the file's contents reached the profile, not just that its path was printed.
    EXPECT_EQ(test_profile().profile[0][0], 32);
    // A path given is never named, even when it is one of the places.
    reset_program();
    standin::state.profile_places = {beside, in_profiles};
    standin::state.num_devs = 1;
    standin::state.devices = {d};
    // The same capture serves both runs, and the expected text holds only the second run's output.
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", in_profiles}, c), 1);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 0 buttons and POV\n");
}

// A key is waited for only when both hold: the console is the program's own and the status is not
// 0. So --version in its own console ends at once, as does a failure in a shared one.
TEST_F(profile_places, a_failed_start_in_a_console_of_its_own_waits_for_a_key) {
    const struct {
        bool own_console;
        std::vector<std::string> args;
        int status;
        const char* err;
        int key_waits;
    } cases[] = {
        {true, {"hatkeys"}, 1, "Failed to read file default.ini\n\nPress any key to close this window.\n", 1},
        {false, {"hatkeys"}, 1, "Failed to read file default.ini\n", 0},
        {true, {"hatkeys", "--wait", "bad.ini"}, 1,
         "Failed to read file bad.ini\n\nPress any key to close this window.\n", 1},
        {true, {"hatkeys", "--watch", "bad.ini"}, 1,
         "Failed to read file bad.ini\n\nPress any key to close this window.\n", 1},
        {true, {"hatkeys", "--version"}, 0, "", 0},
        {false, {"hatkeys", "--wiat", "profiles"}, 1, "Unknown option --wiat; hatkeys --help lists the options\n", 0},
        {true, {"hatkeys", "-l"}, 1,
         "Unknown option -l; hatkeys --help lists the options\n\nPress any key to close this window.\n", 1},
    };
    for (const auto& c : cases) {
        // Several rows expect exactly one key wait, so the count must start afresh for each.
        reset_program();
        standin::state.own_console = c.own_console;
        captured out;
        EXPECT_EQ(run_with_args(run_program, c.args, out), c.status) << c.args.back();
        EXPECT_EQ(out.err, c.err) << c.args.back();
        EXPECT_EQ(standin::state.key_waits, c.key_waits) << c.args.back();
        // These runs must end before any joystick call, whether they fail on the profile or the
        // option or just show the version.
        EXPECT_TRUE(standin::state.joy_calls.empty()) << c.args.back();
    }
    // The up button's message, then what the stick has, and the empty line.
    reset_program();
    // Written only after the loop, whose first two rows need default.ini to be missing.
    write("default.ini", "button 5\n");
    standin::state.own_console = true;
    standin::state.num_devs = 1;
    standin::device d;
    d.caps = JOYCAPS_HASPOV;
    // With 4 buttons the valid numbers are 1 to 4, so the profile's 5 is the first one past the
    // end. This failure therefore comes only after the stick was queried, and must still lead to
    // the key prompt.
    d.buttons = 4;
    d.name = "Stick";
    standin::state.devices = {d};
    captured out;
    EXPECT_EQ(run_with_args(run_program, {"hatkeys"}, out), 1);
    EXPECT_EQ(out.err, "16 16\nInvalud number of up button 5\nJoystick 0 Stick has 4 buttons: the up button of the first hat is "
                       "one of 1 to 4 (--watch shows their numbers)\n\nPress any key to close this window.\n");
}

}  // namespace
