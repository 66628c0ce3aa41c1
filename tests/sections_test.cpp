// A profile's sections: the hats of one profile, each on its own stick and
// hat, and the keys they hold together.
#include <sstream>

#include "run/keyboard.h"
#include "run/press.h"
#include "profile/profile.h"
#include "test_support.h"

namespace {

// Filled by read(). load_profile writes error and line through references, and line has no
// starting value here, so the tests compare it only after a refused read.
struct read_result {
    bool good;
    std::string error;
    int line;
    profile_settings p;
};

read_result read(const std::string& text) {
    read_result r;
    std::istringstream in(text);
    r.good = load_profile(in, r.p, r.error, r.line);
    return r;
}

struct refused_section {
    const char* name;
    std::string text;
    std::string message;
    int line;
};

const refused_section refused_sections[] = {
    {"a_section_without_a_name", "fwd F\n[ ]\n", "Invalid section [ ]: a section needs a name", 2},
    {"a_name_twice", "[Coolie]\nfwd F\n[Coolie]\n", "Section [Coolie] stands twice", 3},
    {"program_in_a_section", "[Coolie]\nprogram DCS.exe\n",
     "Invalid key program in section [Coolie]: it belongs to the whole profile, above the first section", 2},
    {"mode_in_a_section", "[A]\nfwd F\n[B]\nmode numpad\n",
     "Invalid key mode in section [B]: it belongs to the whole profile, above the first section", 4},
    {"debug_in_a_section", "[A]\ndebug yes\n",
     "Invalid key debug in section [A]: it belongs to the whole profile, above the first section", 2},
    {"poll_in_a_section", "[A]\npoll 10\n",
     "Invalid key poll in section [A]: it belongs to the whole profile, above the first section", 2},
    {"a_section_on_the_first_hats_hat", "fwd F\n[Coolie]\nfwd U\n",
     "[Coolie] reads hat 1 of the same joystick as the first hat: two hats cannot read one", 2},
    {"two_sections_on_one_hat", "joystick Throttle\n[Coolie]\nhat 2\n[Castle]\nhat 2\n",
     "[Castle] reads hat 2 of the same joystick as [Coolie]: two hats cannot read one", 5},
    {"two_hats_of_buttons_sharing_one", "[A]\nhat buttons 1 2 3 4\n[B]\nhat buttons 5 6 7 4\n",
     "[B] reads button 4 of the same joystick as [A]: two hats cannot read one", 4},
    {"a_sections_up_button_among_its_buttons", "[Castle]\nhat buttons 5 6 7 8\nbutton 7\n",
     "Invalid value buttons 5 6 7 8 of a key hat: button 7 is the up button", 2},
    {"a_bad_value_in_a_section", "[Castle]\nfwd Numpad88\n", "Invalid value Numpad88 of a key fwd", 2},
    {"seventeen_hats", [] {
         std::string text = "fwd F\n";
         for (int i = 1; i <= 16; ++i) text += "[S" + std::to_string(i) + "]\njoystick #" + std::to_string(i) + "\n";
         return text;
     }(),
     "Too many sections: a profile holds at most 16 hats", 32},
    {"seventeen_sections", [] {
         std::string text;
         for (int i = 1; i <= 16; ++i) text += "[S" + std::to_string(i) + "]\njoystick #" + std::to_string(i) + "\n";
         return text + "[S17]\n";
     }(),
     "Too many sections: a profile holds at most 16 hats", 33},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// refused_section. Without it a failing case would be printed as raw bytes.
void PrintTo(const refused_section& c, std::ostream* os) { *os << c.name; }

class refused_sections_test : public testing::TestWithParam<refused_section> {};

TEST_P(refused_sections_test, gives_its_message_and_line) {
    read_result r = read(GetParam().text);
    EXPECT_FALSE(r.good);
    EXPECT_EQ(r.error, GetParam().message);
    EXPECT_EQ(r.line, GetParam().line);
}

// The last argument names each test after its case, so a case name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(sections, refused_sections_test, testing::ValuesIn(refused_sections),
                         [](const testing::TestParamInfo<refused_section>& p) { return p.param.name; });

// [Coolie hat] writes a joystick of its own and [Castle] writes none, so one text shows both the
// override and the fallback to Stick.
TEST(sections, each_section_is_a_hat_with_its_own_tables_and_the_joystick_from_above) {
    read_result r = read("joystick Stick\n"
                         "mode numpad\n"
                         "fwd F\n"
                         "[Coolie hat]  \n"
                         "joystick 044F:0404\n"
                         "hat 2\n"
                         "fwd Numpad8\n"
                         "button 3\n"
                         "up-fwd ControlLeft+F1\n"
                         "# the castle\n"
                         "[ Castle ]\n"
                         "hat buttons 5 6 7 8\n"
                         "right R\n"
                         "centre none\n");
    ASSERT_TRUE(r.good) << r.error;
    ASSERT_EQ(hat_count(r.p), 3);
    const hat_settings& first = hat_at(r.p, 0);
    const hat_settings& coolie = hat_at(r.p, 1);
    const hat_settings& castle = hat_at(r.p, 2);
    EXPECT_EQ(first.name, "");
    // The first index is the up button, 0 when it is not held and 1 for the up- keys; the second
    // is the direction, with fwd at 0 and right at 2.
    EXPECT_EQ(first.profile[0][0], 1 << 4);
    EXPECT_EQ(first.joystick_choice, "Stick");
    EXPECT_EQ(r.p.use_extended, 0);  // the whole profile's
    // Blanks after the closing bracket are dropped, as are those just inside the brackets of [
    // Castle ], but the one within the name stays.
    EXPECT_EQ(coolie.name, "Coolie hat");
    EXPECT_EQ(coolie.joystick_choice, "044F:0404");
    EXPECT_EQ(coolie.hat, 2);
    EXPECT_EQ(coolie.button_no, 3);
    EXPECT_EQ(chord_text(coolie.named[0][0]), "Numpad8");
    EXPECT_EQ(chord_text(coolie.named[1][0]), "ControlLeft+F1");
    EXPECT_EQ(coolie.centre, centre_tap::none);  // key names: no Home tap
    EXPECT_EQ(castle.name, "Castle");
    EXPECT_EQ(castle.joystick_choice, "Stick");  // from above the first section
    EXPECT_TRUE(castle.joystick_set);
    // Written hats count from 1, so 0 marks a hat made of buttons, whose four numbers stand in
    // hat_buttons in the order written.
    EXPECT_EQ(castle.hat, 0);
    EXPECT_EQ(castle.hat_buttons, (hat_button_numbers{5, 6, 7, 8}));
    EXPECT_EQ(castle.profile[0][2], 1 << 1);
    EXPECT_EQ(castle.button_no, -1);  // a section takes no up button from above
    EXPECT_EQ(castle.centre, centre_tap::none);
    // The centre none line belongs to [Castle] alone, so the first hat keeps its Home tap.
    EXPECT_EQ(first.centre, centre_tap::home);
}

TEST(sections, the_lines_above_them_are_a_hat_only_with_a_line_of_a_hat) {
    struct {
        const char* text;
        int hats;
        // False when only settings such as joystick, program or centre stand above a section; then
        // the sections alone are counted. A key, hat or button line there adds one hat, so a270 L
        // above [A] and [B] gives three.
        bool first_hat;
    } cases[] = {
        {"fwd F\n", 1, true},                                   // no sections: today's profile
        {"mode numpad\n", 1, true},                             // a hat without keys, as always
        {"joystick Stick\nprogram a\n[A]\nfwd F\n", 1, false},  // settings alone
        {"centre none\n[A]\nfwd F\n", 1, false},
        {"up U\n[A]\nhat 2\n", 2, true},
        {"button 2\n[A]\nhat 2\n", 2, true},
        {"hat 3\n[A]\nhat 2\n", 2, true},
        {"a270 L\n[A]\nhat 2\n[B]\nhat 3\n", 3, true},
    };
    for (const auto& c : cases) {
        read_result r = read(c.text);
        // A text that does not load ends the whole test here, and the rows after it are not tried.
        ASSERT_TRUE(r.good) << c.text << r.error;
        EXPECT_EQ(hat_count(r.p), c.hats) << c.text;
        EXPECT_EQ(r.p.first_hat, c.first_hat) << c.text;
    }
}

TEST(sections, sixteen_sections_are_sixteen_hats_when_the_lines_above_are_none) {
    std::string text = "joystick Stick\n";
    // The hat numbers run 2, 3, 4, 1 and repeat, but each section has its own joystick number, so
    // no two hats clash. The joystick line above is a setting and takes none of the sixteen
    // places.
    for (int i = 1; i <= 16; ++i) text += "[S" + std::to_string(i) + "]\nhat " + std::to_string(1 + i % 4) + "\njoystick #" + std::to_string(i) + "\n";
    read_result r = read(text);
    ASSERT_TRUE(r.good) << r.error;
    EXPECT_EQ(hat_count(r.p), max_profile_hats);
}

TEST(sections, a_line_that_only_looks_like_one_is_no_section) {
    // A blank before the bracket, text after the closing one, and no closing one at all.
    for (const char* text : {" [A]\n", "[A] x\n", "[A\n"}) {
        read_result r = read(text);
        EXPECT_FALSE(r.good) << text;
        EXPECT_EQ(r.p.sections.size(), 0u) << text;
    }
}

// Two hats holding keys through one count of holders, as the run's hats do.
class shared_keys : public program_test {
protected:
    hat_settings a, b;
    // What each hat holds now: letters as bits in state, named keys in held_names. A move starts
    // from what the one before it left here.
    hat_hold hold_a, hold_b;
    // Moves one hat to a new set of keys. The hold is that hat's own, while run.holders is shared
    // by both and tells move_keys whether the other hat still has a key down.
    void move(hat_hold& hold, const hat_settings& hat, int letters, const key_chord& names = key_chord()) {
        move_keys({hold.state, hold.held_names}, run.holders, letters, names, hat, test_profile());
    }
    // Builds a chord from names joined by plus signs. In "ControlLeft+F1", 14 characters long, the
    // plus is at 11: the first pass adds ControlLeft and goes on at 12, the second adds F1 and
    // sets at to 15, which ends the loop. find_key must know each name, as its result is
    // dereferenced unchecked.
    static key_chord chord(const std::string& names) {
        key_chord c;
        for (std::size_t at = 0; at <= names.size();) {
            std::size_t plus = names.find('+', at);
            if (plus == std::string::npos) plus = names.size();
            c.add(*find_key(names.substr(at, plus - at)));
            at = plus + 1;
        }
        return c;
    }
};

// The same bits the reader puts in a hat's table: fwd F is read as 1 << 4 and right R as 1 << 1.
const int L = 1, F = 1 << 4, R = 2;

TEST_F(shared_keys, a_key_two_hats_hold_goes_down_once_and_up_with_the_last) {
    // Sends are recorded from here on. The list is cleared between steps, so that each expectation
    // sees one step alone.
    standin::state.record = true;
    move(hold_a, a, F);
    // F now has two holders and is not sent again; only R is new.
    move(hold_b, b, F | R);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down F", "down R"}));
    standin::state.sent.clear();
    // The first hat lets go: F stays down for the other, with no counter-tap
    // and no re-press; its centre tap (Home) is its own.
    move(hold_a, a, 0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down Home", "up Home"}));
    standin::state.sent.clear();
    // The other hat, F's only holder now, moves from F+R to F as a profile
    // of one hat does: its letters up, the wanted one down again, the right
    // axis counter-tapped.
    move(hold_b, b, F);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up R", "up F", "down F", "down L", "up L"}));
    standin::state.sent.clear();
    // F has no holder left, so it goes up and its opposite B is tapped against it; then the
    // centred hat taps Home.
    move(hold_b, b, 0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F", "down B", "up B", "down Home", "up Home"}));
}

TEST_F(shared_keys, a_held_key_is_never_tapped_for_another_hat) {
    standin::state.record = true;
    a.centre = centre_tap::keys;
    a.centre_keys = chord("KeyH");
    move(hold_b, b, L);  // holds the Left arrow
    move(hold_a, a, R);
    standin::state.sent.clear();
    // The first hat leaves Right: its counter-tap would be the Left arrow,
    // which the other hat holds: none.
    move(hold_a, a, 0, key_chord());
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up R", "down KeyH", "up KeyH"}));
    standin::state.sent.clear();
    // A named key that another hat holds, in a centre tap: left down.
    move(hold_b, b, 0, chord("KeyH"));
    standin::state.sent.clear();
    move(hold_a, a, R);
    // The other hat has moved from Left to KeyH, so the Left counter-tap is sent again and the
    // centre tap is the one left out.
    move(hold_a, a, 0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down R", "up R", "down L", "up L"}));
}

TEST_F(shared_keys, chords_share_their_modifiers) {
    standin::state.record = true;
    a.centre = b.centre = centre_tap::none;  // as the reader settles it for key names
    move(hold_a, a, 0, chord("ControlLeft+F1"));
    // ControlLeft gets its second holder here, so only F2 goes down.
    move(hold_b, b, 0, chord("ControlLeft+F2"));
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down ControlLeft", "down F1", "down F2"}));
    standin::state.sent.clear();
    move(hold_a, a, 0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F1"}));
    standin::state.sent.clear();
    release_keys(run);  // the run's own holds are empty: nothing of these goes
    // This hold is not one of the run's, so it has to be let go by itself. The modifier goes up
    // after the key it modifies.
    let_go({hold_b.state, hold_b.held_names}, run.holders, test_profile());
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up F2", "up ControlLeft"}));
}

}  // namespace

namespace {

// A run of a profile of sections on two sticks read from their reports.
class sections_run : public scratch_folder_test {
protected:
    // The override replaces the base SetUp, so it must call it. Device 0 is then Stick with 8
    // buttons and device 1 Throttle with 40.
    void SetUp() override {
        scratch_folder_test::SetUp();
        stick_and_throttle();
        standin::state.record = true;
    }
};

TEST_F(sections_run, each_hat_reads_its_own_stick_and_an_unplugged_one_lets_its_keys_go) {
    write("p.ini", "joystick Stick\nfwd F\n[Castle]\njoystick Throttle\nhat buttons 1 2 3 4\nfwd KeyA\n");
    captured c;
    // A start that succeeds returns 1 and a refused one 0. The passes below need a started run,
    // hence the ASSERT.
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 8 buttons and POV\nFound joystick 1 Throttle with 40 buttons and POV\n");
    standin::state.devices[0].report.buttons.set(0);  // the stick's button 1: no hat of buttons there
    standin::state.devices[1].report.hat[0] = 0;      // the throttle's hat 1: no hat of the profile
    loop_passes(0);
    EXPECT_TRUE(standin::state.sent.empty());
    // Now each device moves what its own hat reads: the stick its hat, the throttle its button 1.
    standin::state.devices[0].report.hat[0] = 0;
    standin::state.devices[1].report.buttons.set(0);
    loop_passes(0);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"down F", "down KeyA"}));
    standin::state.sent.clear();
    // Button 1 stays set in the throttle's report, so KeyA goes up because the read fails, not
    // because the button was let go.
    standin::state.devices[1].read_result = JOYERR_UNPLUGGED;
    c = loop_passes(1200);
    EXPECT_EQ(sent_events(), (std::vector<std::string>{"up KeyA"}));
    EXPECT_EQ(c.err, "Lost joystick 1 Throttle, looking for it again\n");
    EXPECT_EQ(run.holds[0].state, 1 << 4);  // the stick's hat holds on
}

TEST_F(sections_run, a_saved_section_of_a_joystick_the_run_does_not_follow_sends_nothing_until_the_next_start) {
    write("p.ini", "joystick Stick\nfwd F\n[Castle]\njoystick Throttle\nhat buttons 1 2 3 4\nfwd KeyA\n");
    captured c;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
    write("p.ini", "joystick Stick\nfwd F\n[Pedals]\njoystick Pedals\nhat buttons 1 2 3 4\nfwd KeyB\n");
    // This wake reports changed files, so the running loop takes up the p.ini saved just before.
    standin::state.early_wakes.push_back({2, wake_cause::files_changed});
    c = loop_passes(300);
    EXPECT_EQ(c.err, "joystick Pedals takes effect at the next start; until then its hats send nothing\n");
    // Button 1 is pressed on both sticks the run follows: the hat of [Pedals] must not fall back
    // on either, and the [Castle] that read the throttle's is gone.
    standin::state.devices[0].report.buttons.set(0);
    standin::state.devices[1].report.buttons.set(0);
    loop_passes(0);
    EXPECT_TRUE(standin::state.sent.empty());
}

}  // namespace

namespace {

TEST_F(sections_run, two_rules_that_name_one_stick_stop_the_start) {
    // The two joystick values differ as text and the hats are 1 and 2, so the conflict shows only
    // once both values are matched to the connected device 1.
    write("p.ini", "joystick Throttle\nfwd F\n[Coolie]\njoystick 0001:0002\nhat 2\nfwd U\n");
    captured c;
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 0);
    EXPECT_EQ(c.out, "Found joystick 1 Throttle with 40 buttons and POV\n");
    EXPECT_EQ(c.err, "16 16\n16 16\njoystick Throttle and joystick 0001:0002 both name joystick 1 Throttle: write one "
                     "of them in every hat of that stick\n");
    EXPECT_TRUE(standin::state.sent.empty());
}

// In two profiles, each value after its file.
TEST_F(sections_run, two_profiles_that_name_one_stick_two_ways_name_both_files) {
    write("a.ini", "program a.exe\njoystick Throttle\nfwd F\n");
    write("b.ini", "fwd F\n[Coolie]\njoystick 0001:0002\nhat 2\nfwd U\n");
    captured c;
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", "a.ini", "b.ini"}, c), 0);
    // Only this message is looked for, so the test does not depend on what else the start writes
    // to err.
    EXPECT_NE(c.err.find("a.ini: joystick Throttle and b.ini: joystick 0001:0002 both name joystick 1 Throttle: write "
                         "one of them in every hat of that stick\n"),
              std::string::npos)
        << c.err;
}

TEST_F(sections_run, an_up_button_past_the_last_names_its_section) {
    // Button 9 can be refused only when the joystick is known: the profile names none, and
    // joystick 0, which it gets, has 8.
    write("p.ini", "fwd F\n[Coolie]\nhat 2\nbutton 9\nfwd U\n");
    captured c;
    EXPECT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 0);
    EXPECT_EQ(c.err, "16 16\nInvalud number of up button 9\nJoystick 0 Stick has 8 buttons: the up button of [Coolie] "
                     "is one of 1 to 8 (--watch shows their numbers)\n");
}

}  // namespace
