#include "app/watch.h"

#include <fstream>
#include <unistd.h>

#include "test_support.h"

namespace {

// Pins the edges of the 45 degree sectors: an angle in hundredths of a degree is rounded down to
// its sector, so 4499 is still a0, 4500 is a45, and 35999 is a315 (35999 / 4500 gives 7, and 7 *
// 45 = 315). 36000 is already outside the circle and reads as centre, as 65535 does. Bit n of the
// button word is button n + 1, so 0x12, bits 1 and 4, gives "2 5".
TEST(watch_text, names_the_sector_as_a_profile_does_and_the_buttons_from_1) {
    const struct {
        bool answered;
        DWORD hat;
        UINT buttons;
        const char* text;
    } cases[] = {
        {true, 0, 0, "hat fwd (a0), buttons held: none"},
        {true, 4499, 0, "hat fwd (a0), buttons held: none"},
        {true, 4500, 1, "hat fwd-right (a45), buttons held: 1"},
        {true, 9000, 2, "hat right (a90), buttons held: 2"},
        {true, 13500, 0, "hat bck-right (a135), buttons held: none"},
        {true, 18000, 0x80000000u, "hat bck (a180), buttons held: 32"},
        {true, 22500, 0, "hat bck-left (a225), buttons held: none"},
        {true, 27000, 0x5, "hat left (a270), buttons held: 1 3"},
        {true, 35999, 0, "hat fwd-left (a315), buttons held: none"},
        {true, 36000, 0, "hat centre, buttons held: none"},
        {true, 65535, 0x12, "hat centre, buttons held: 2 5"},
        {false, 0, 0, "hat no answer, buttons held: none"},
    };
    for (const auto& c : cases) {
        stick_reading r;
        r.hat[0] = c.hat;
        r.buttons = std::bitset<max_buttons>(c.buttons);
        r.hat[1] = 0;  // another hat, not shown
        // Hat 1 shown alone goes without its number; any other choice of hats, as in the next
        // test, is numbered.
        EXPECT_EQ(watch_text(c.answered, r, {1}), c.text) << c.hat;
    }
}

// A hat number is one more than its index in the reading. hat[2] is left unset here and must come
// out as centre, so the test also relies on a fresh reading having its hats centred.
TEST(watch_text, names_each_hat_shown_and_every_button_up_to_the_128th) {
    stick_reading r;
    r.hat[0] = 9000;
    r.hat[1] = 0;
    r.hat[3] = 31500;
    for (int n : {1, 33, 40, 128}) r.buttons.set(static_cast<std::size_t>(n - 1));
    const struct {
        std::vector<int> hats;
        bool answered;
        // Without an answer only the hat part changes: the buttons are still listed from the
        // reading passed in.
        const char* text;
    } cases[] = {
        {{2}, true, "hat 2 fwd (a0), buttons held: 1 33 40 128"},
        {{1, 2}, true, "hat 1 right (a90), hat 2 fwd (a0), buttons held: 1 33 40 128"},
        {{3, 4}, true, "hat 3 centre, hat 4 fwd-left (a315), buttons held: 1 33 40 128"},
        {{1, 2, 3, 4}, false,
         "hat 1 no answer, hat 2 no answer, hat 3 no answer, hat 4 no answer, buttons held: 1 33 40 128"},
    };
    for (const auto& c : cases) EXPECT_EQ(watch_text(c.answered, r, c.hats), c.text) << c.hats.size();
}

TEST(watch_text, shows_the_profiles_hats_or_of_a_stick_no_profile_follows_every_hat) {
    reset_program();
    stick_info three;
    three.hats = 3;
    stick_info none;
    EXPECT_EQ(watched_hats(run, three, false, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(watched_hats(run, none, false, 0), std::vector<int>{});
    EXPECT_EQ(watched_hats(run, three, true, 0), std::vector<int>{1});
    run.profiles.front().settings.hat = 3;
    run.profiles.emplace_back();
    run.profiles.back().settings.hat = 2;
    run.profiles.emplace_back();
    run.profiles.back().settings.hat = 3;
    EXPECT_EQ(watched_hats(run, three, true, 0), (std::vector<int>{2, 3}));
    reset_program();
}

TEST(watch_text, names_each_stick_with_its_hats_and_whether_a_profile_follows_it) {
    stick_info twcs;
    twcs.name = "TWCS Throttle";
    twcs.buttons = 14;
    stick_info stick = twcs;
    stick.name = "Stick";
    stick.hats = 1;
    stick_info warthog = twcs;
    warthog.name = "Warthog";
    warthog.hats = 2;
    const struct {
        const stick_info& info;
        bool followed, has_profile;
        const char* line;
    } cases[] = {
        {stick, true, true, "Watching joystick 3 Stick with 14 buttons; Ctrl+C stops"},
        {warthog, true, true, "Watching joystick 3 Warthog with 14 buttons and 2 POVs; Ctrl+C stops"},
        {twcs, true, true, "Watching joystick 3 TWCS Throttle with 14 buttons and no POV; Ctrl+C stops"},
        {twcs, false, true,
         "Watching joystick 3 TWCS Throttle with 14 buttons and no POV, which no profile follows; Ctrl+C stops"},
        {stick, false, false, "Watching joystick 3 Stick with 14 buttons; Ctrl+C stops"},
    };
    for (const auto& c : cases) EXPECT_EQ(watching_line(3, c.info, c.followed, c.has_profile), c.line);
}

// The second argument carries the length of the last text from call to call. After "abcdef" (6),
// "ab" is padded with 4 spaces to wipe the leftover letters, and the length kept is 2, without the
// padding. An equal text is still returned in full; leaving out unchanged lines is not done here.
TEST(watch_text, each_line_covers_the_one_before) {
    std::size_t shown = 0;
    EXPECT_EQ(rewrite("abcdef", shown), "\rabcdef");
    EXPECT_EQ(shown, 6u);
    EXPECT_EQ(rewrite("ab", shown), "\rab    ");
    EXPECT_EQ(shown, 2u);
    EXPECT_EQ(rewrite("abcdefgh", shown), "\rabcdefgh");
    EXPECT_EQ(rewrite("abcdefgh", shown), "\rabcdefgh");
}

class watch : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        standin::state.num_devs = 3;
        standin::device pedals;  // no hat
        pedals.name = "Pedals";
        pedals.buttons = 4;
        standin::device stick;
        stick.caps = JOYCAPS_HASPOV;
        stick.buttons = 4;
        stick.name = "Stick";
        standin::device throttle = stick;
        throttle.name = "Throttle";
        throttle.buttons = 8;
        standin::state.devices = {pedals, stick, throttle};
    }
    // --watch on a profile file in /tmp that holds `text`, until the
    // stand-in's sleeps run out. Each of `saves` is written at the wait of
    // its number (from 1), which then ends as after a save. The file's path.
    std::string watch_profile(const std::string& text, const std::vector<std::pair<int, std::string>>& saves,
                              captured& c) {
        char path[] = "/tmp/hatkeys_watch_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        close(fd);
        std::ofstream(path) << text;
        int waits = 0;
        standin::state.on_wait = [&] {
            ++waits;
            for (const auto& save : saves) {
                if (save.first != waits) continue;
                std::ofstream(path) << save.second;
                standin::state.early_wakes.push_back({2, wake_cause::files_changed});
            }
        };
        command_line command;
        command.mode = program_mode::watch;
        command.profile_given = true;
        command.profiles = {path};
        run(command, c);
        standin::state.on_wait = nullptr;
        std::remove(path);
        return path;
    }
    int run(const command_line& command, captured& c) {
        int status = -2;
        c = capture([&] {
            try {
                status = watch_joystick(::run, command);
            } catch (const standin::stop_loop&) {
            }
        });
        return status;
    }
};

// Without a profile: every stick, the pedals without a hat too, each after
// its name on the one line.
TEST_F(watch, shows_every_stick_and_writes_a_line_only_when_it_changes) {
    standin::state.pov = 9000;
    standin::state.button_word = 0x9;
    standin::state.sleeps_before_stop = 3;
    captured c;
    command_line command;
    command.mode = program_mode::watch;
    EXPECT_EQ(run(command, c), -2);
    EXPECT_EQ(c.out, "Watching joystick 0 Pedals with 4 buttons and no POV; Ctrl+C stops\n"
                     "Watching joystick 1 Stick with 4 buttons; Ctrl+C stops\n"
                     "Watching joystick 2 Throttle with 8 buttons; Ctrl+C stops\n"
                     "\rPedals: buttons held: 1 4 | Stick: hat right (a90), buttons held: 1 4 | "
                     "Throttle: hat right (a90), buttons held: 1 4");
    EXPECT_EQ(c.err, "");
    EXPECT_TRUE(standin::state.sent.empty());
    // Every pass reads the sticks and waits for all as the loop does.
    EXPECT_EQ(standin::state.waits, (std::vector<standin::wait_call>{
                                  {{0, 1, 2}, false, 100}, {{0, 1, 2}, false, 100}, {{0, 1, 2}, false, 100}}));
    EXPECT_EQ(standin::state.ctrl_handlers.size(), 1u);
}

TEST_F(watch, follows_the_profile_rule_and_needs_no_fitting_up_button) {
    standin::state.sleeps_before_stop = 1;
    captured c;
    watch_profile("joystick Throttle\nbutton 9\npoll 10\n", {}, c);
    // The followed stick first, then the others, which the wait waits for
    // too.
    EXPECT_EQ(c.out, "Watching joystick 2 Throttle with 8 buttons; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV, which no profile follows; Ctrl+C stops\n"
                     "Watching joystick 1 Stick with 4 buttons, which no profile follows; Ctrl+C stops\n"
                     "\rThrottle: hat centre, buttons held: none | Pedals: buttons held: none | "
                     "Stick: hat centre, buttons held: none");
    EXPECT_EQ(standin::state.waits, (std::vector<standin::wait_call>{{{2, 0, 1}, false, 10}}));
    EXPECT_EQ(standin::state.timer_periods, std::vector<int>{1});
}

// A profile of sections on two sticks: each stick after its name, the
// sections' hats after theirs.
TEST_F(watch, shows_every_stick_of_the_profile_and_each_sections_hat_by_its_name) {
    standin::state.devices[2].report_hats = 2;
    standin::state.devices[2].report.hat[1] = 4500;
    standin::state.devices[2].report.buttons.set(4);
    standin::state.devices[2].report.buttons.set(5);
    standin::state.sleeps_before_stop = 1;
    captured c;
    watch_profile("joystick Stick\nfwd F\n[Coolie]\njoystick Throttle\nhat 2\nfwd U\n"
                  "[Castle]\njoystick Throttle\nhat buttons 5 6 7 8\n",
                  {}, c);
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.out, "Watching joystick 1 Stick with 4 buttons; Ctrl+C stops\n"
                     "Watching joystick 2 Throttle with 8 buttons and 2 POVs; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV, which no profile follows; Ctrl+C stops\n"
                     "\rStick: hat centre, buttons held: none | Throttle: hat 2 [Coolie] fwd-right (a45), "
                     "hat buttons 5 6 7 8 [Castle] fwd-right (a45), buttons held: 5 6 | Pedals: buttons held: none");
    EXPECT_EQ(standin::state.waits, (std::vector<standin::wait_call>{{{1, 2, 0}, false, 100}}));
}

// --watch follows a saved profile too: its messages on lines of their own,
// then the line again; a joystick changed in it waits for the next start.
TEST_F(watch, a_saved_profile_is_read_again_and_its_joystick_waits_for_the_next_start) {
    standin::state.sleeps_before_stop = 5;
    captured c;
    std::string path = watch_profile("joystick Throttle\n", {{1, "joystick Stick\nfwd F\n"}}, c);
    const std::string line = "\rThrottle: hat centre, buttons held: none | Pedals: buttons held: none | "
                             "Stick: hat centre, buttons held: none";
    EXPECT_EQ(c.out, "Watching joystick 2 Throttle with 8 buttons; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV, which no profile follows; Ctrl+C stops\n"
                     "Watching joystick 1 Stick with 4 buttons, which no profile follows; Ctrl+C stops\n" +
                         line + "\nReloaded profile " + path + "\n" + line);
    EXPECT_EQ(c.err, "joystick Stick takes effect at the next start; until then it stays Throttle\n");
    ASSERT_EQ(standin::state.watched_folders.size(), 1u);
    EXPECT_EQ(standin::state.watched_folders[0], std::vector<std::string>{"/tmp"});
    EXPECT_EQ(::run.sticks[0].joyid, 2);
    EXPECT_TRUE(standin::state.sent.empty());
    EXPECT_EQ(standin::state.focus_watch_starts, 0);
}

// A saved profile's hat is checked against the watched stick as at start.
TEST_F(watch, a_saved_hat_the_stick_cannot_give_is_refused_and_a_later_good_save_taken) {
    standin::state.pov = 0;
    standin::state.sleeps_before_stop = 8;
    captured c;
    // Each save takes three waits before the pass that reads it: the one it
    // ends, the rest of that interval, and what is left of its settle time.
    std::string path = watch_profile("fwd F\n", {{1, "hat 2\nfwd F\n"}, {4, "hat 1\nbutton 9\nfwd R\n"}}, c);
    // The stick reads through the joystick service alone: no second hat.
    EXPECT_EQ(c.err, path + ": Can't read hat 2 of joystick 1 Stick: the joystick service shows only its first hat "
                            "and buttons 1 to 32, and no HID device of it was found; the profile stays as it was\n");
    // An up button past the stick's is no matter for --watch, at start or later.
    const std::string line = "\rStick: hat fwd (a0), buttons held: none | Pedals: buttons held: none | "
                             "Throttle: hat fwd (a0), buttons held: none";
    EXPECT_EQ(c.out, "Watching joystick 1 Stick with 4 buttons; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV, which no profile follows; Ctrl+C stops\n"
                     "Watching joystick 2 Throttle with 8 buttons, which no profile follows; Ctrl+C stops\n" +
                         line + "\n" + line + "\nReloaded profile " + path + "\n" + line);
}

// On a stick read from its reports, the line shows the hat that the saved
// profile follows from then on, and a hat it has not is refused.
TEST_F(watch, the_hat_shown_is_the_saved_profiles) {
    standin::state.devices[1].report_hats = 2;
    standin::state.devices[1].report.hat[0] = 0;
    standin::state.devices[1].report.hat[1] = 9000;
    standin::state.sleeps_before_stop = 8;
    captured c;
    std::string path = watch_profile("fwd F\n", {{1, "hat 3\n"}, {4, "hat 2\n"}}, c);
    EXPECT_EQ(c.err, path + ": Joystick 1 Stick has no hat 3; the profile stays as it was\n");
    const std::string others = " | Pedals: buttons held: none | Throttle: hat centre, buttons held: none";
    EXPECT_EQ(c.out, "Watching joystick 1 Stick with 4 buttons and 2 POVs; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV, which no profile follows; Ctrl+C stops\n"
                     "Watching joystick 2 Throttle with 8 buttons, which no profile follows; Ctrl+C stops\n"
                     "\rStick: hat fwd (a0), buttons held: none" + others + "\n"
                     "\rStick: hat fwd (a0), buttons held: none" + others + "\n"
                     "Reloaded profile " + path + "\n"
                     "\rStick: hat 2 right (a90), buttons held: none" + others);
}

// A throttle without a POV whose hat is four of its buttons: the hat of
// buttons by its section, and every other stick beside it.
TEST_F(watch, a_hat_of_buttons_on_a_stick_without_a_pov) {
    standin::state.button_word = 0x6;  // buttons 2 and 3: right and back
    standin::state.sleeps_before_stop = 1;
    captured c;
    watch_profile("joystick Stick\nfwd F\n[Castle]\njoystick Pedals\nhat buttons 1 2 3 4\nfwd U\n", {}, c);
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.out, "Watching joystick 1 Stick with 4 buttons; Ctrl+C stops\n"
                     "Watching joystick 0 Pedals with 4 buttons and no POV; Ctrl+C stops\n"
                     "Watching joystick 2 Throttle with 8 buttons, which no profile follows; Ctrl+C stops\n"
                     "\rStick: hat centre, buttons held: 2 3 | Pedals: hat buttons 1 2 3 4 [Castle] bck-right (a135), "
                     "buttons held: 2 3 | Throttle: hat centre, buttons held: 2 3");
}

// A POV asked of the pedals, which have none: the message once, and what
// reads a hat of their buttons.
TEST_F(watch, a_pov_of_a_stick_without_one_is_told_once) {
    captured c;
    std::string path = watch_profile("joystick Pedals\nfwd F\n", {}, c);
    EXPECT_EQ(c.err, "Can't find joystick Pedals with POV!\n" + path +
                         ":1: the first hat reads a POV of joystick 0 Pedals, which has no POV: \"hat buttons F R B L\" "
                         "in its lines reads four of its buttons as a hat (--watch shows their numbers)\n");
    EXPECT_EQ(c.out, "");
}

// The platform follows max_sticks sticks at once: those past them are named.
TEST_F(watch, names_the_sticks_past_the_most_it_watches) {
    standin::state.num_devs = 10;
    standin::state.devices.resize(10, standin::state.devices[1]);
    standin::state.sleeps_before_stop = 1;
    captured c;
    command_line command;
    command.mode = program_mode::watch;
    run(command, c);
    EXPECT_NE(c.out.find("Watching joystick 7 Stick with 4 buttons; Ctrl+C stops\n"
                         "Not watching joystick 8 Stick: --watch shows 8 joysticks at once\n"
                         "Not watching joystick 9 Stick: --watch shows 8 joysticks at once\n\r"),
              std::string::npos)
        << c.out;
    EXPECT_EQ(standin::state.followed.size(), 8u);
}

TEST_F(watch, ends_with_a_message_when_there_is_no_profile_or_no_stick) {
    command_line command;
    command.mode = program_mode::watch;
    command.profile_given = true;
    command.profiles = {"/nonexistent/p.ini"};
    captured c;
    EXPECT_EQ(run(command, c), 1);
    EXPECT_EQ(c.err, "Failed to read file /nonexistent/p.ini\n");
    // Without a profile any joystick will do, one without a hat too.
    standin::state.devices.clear();
    command.profile_given = false;
    command.profiles.clear();
    EXPECT_EQ(run(command, c), 1);
    EXPECT_EQ(c.err, "No joysticks found\n");
    EXPECT_EQ(c.out, "");
}

}  // namespace
