// hatkeys --check: the profiles read as a start reads them and checked
// against the stick a start would choose; a line for each good one, the
// message of each bad one, the exit status, and nothing sent.
#include "app/check.h"

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "test_support.h"

namespace {

// The stand-in's sticks for a case.
standin::device stick(const char* name, UINT buttons, int report_hats = 0, UINT caps = JOYCAPS_HASPOV) {
    // A stick has a POV hat unless caps says otherwise. With report_hats at 0 no HID device of it
    // is found, so the program sees only what the joystick service shows: the first hat and
    // buttons 1 to 32. Cases that need hat 2 or a higher button give report_hats as well.
    standin::device d;
    d.caps = caps;
    d.buttons = buttons;
    d.name = name;
    d.report_hats = report_hats;
    return d;
}

// One run of the program: the files it finds, its arguments, the sticks plugged in, and the exact
// output it must give. The texts are compared whole, so a changed word in a message means changing
// each case that quotes it.
struct check_case {
    // Becomes a part of the test's name, so it may hold only letters, digits and underscores, and
    // no two cases may share one.
    const char* name;
    // The order here does not set the order of the output. In the folder cases any.ini is written
    // after dcs.ini but is told first, by name.
    std::vector<std::pair<std::string, std::string>> files;  // in the scratch folder; "dir/" alone: a folder
    // Left empty, the program falls back to default.ini, which the first cases rely on.
    std::vector<std::string> args;                           // after "--check"
    // A stick's place is the joystick number in the messages, counted from 0. An empty list is no
    // failure: the profile is still good, with its hat told as not checked.
    std::vector<standin::device> sticks;
    // 1 as soon as one profile is bad, even if the others are good. Ignored words, a profile
    // without keys, a file ending in .ini.txt and a stick not plugged in leave it at 0.
    int status;
    // The lines of the good profiles, each followed by the notes on what its reader passed over.
    std::string out;
    // The messages of the bad profiles, and the hint about a name that ends in .txt, which does
    // not make the check fail.
    std::string err;
};

// Has no program line, so it applies to every program, or to every other one when profiles with a
// program stand beside it. Two of these in one run clash. It must stay above the table, as the
// strings are built in the order they are written.
const std::string fallback = "fwd F\n";
// The hat is on Throttle and its up button on Stick, so two sticks are looked up and each can be
// missing by itself. Stick with 3 buttons is an error for button 4 even when Throttle is not
// plugged in.
const std::string coolie_of_the_stick = "[Coolie]\njoystick Throttle\nhat 2\nbutton 4\nbutton-joystick Stick\nfwd F\n";

// All the profiles of a run are measured against one stick, which has to meet the highest need. In
// the case of the highest hat, a.ini wants hat 1 and b.ini hat 2; joystick 0 has one hat, so both
// are told on joystick 1. Having a button is not enough either: Throttle has 40, but without a HID
// device button 36 cannot be read, and that profile is bad while b.ini beside it stays good.
const check_case check_cases[] = {
    // One profile, as a start reads it (default.ini when none is named).
    {"the_default_profile_on_its_stick",
     {{"default.ini", "fwd F\nbutton 2\n"}}, {}, {stick("Stick", 4)}, 0,
     "default.ini: good, for every program; hat 1, up button 2 of joystick 0 Stick\n", ""},
    {"no_stick_plugged_in",
     {{"default.ini", "fwd F\nbutton 2\n"}}, {}, {}, 0,
     "default.ini: good, for every program; hat 1, up button 2 not checked: no joystick with POV plugged in\n", ""},
    {"the_named_stick_not_plugged_in",
     {{"p.ini", "joystick Throttle\nfwd F\n"}}, {"p.ini"}, {stick("Stick", 4)}, 0,
     "p.ini: good, for every program; hat 1 not checked: no joystick Throttle with POV plugged in\n", ""},
    {"only_a_stick_without_a_hat",
     {{"p.ini", fallback}}, {"p.ini"}, {stick("Pedals", 0, 0, 0)}, 0,
     "p.ini: good, for every program; hat 1 not checked: no joystick with POV plugged in\n", ""},
    {"the_rule_picks_the_second_stick",
     {{"p.ini", "joystick #2\nbutton 3\nfwd F\n"}}, {"p.ini"}, {stick("Stick", 4), stick("Stick", 2)}, 1, "",
     "p.ini: Invalud number of up button 3: joystick 1 Stick has 2 buttons\n"},
    {"an_up_button_past_the_last",
     {{"p.ini", "button 5\nfwd F\n"}}, {"p.ini"}, {stick("Stick", 4)}, 1, "",
     "p.ini: Invalud number of up button 5: joystick 0 Stick has 4 buttons\n"},
    {"a_bad_line_named_with_its_file_and_line",
     {{"p.ini", "fwd F\nbck Q\n"}}, {"p.ini"}, {stick("Stick", 4)}, 1, "",
     "p.ini:2: Invalid position for bck=Q\n"},
    {"a_missing_file",
     {}, {"p.ini"}, {stick("Stick", 4)}, 1, "", "Failed to read file p.ini\n"},
    // Press modes: read as a start reads them.
    {"press_modes",
     {{"p.ini", "tap-time 60\nfwd tap F1\nleft KeyA long toggle KeyB\n"}}, {"p.ini"}, {stick("Stick", 4)}, 0,
     "p.ini: good, for every program; hat 1 of joystick 0 Stick\n", ""},
    {"a_mode_word_alone",
     {{"p.ini", "fwd F\nbck tap\n"}}, {"p.ini"}, {stick("Stick", 4)}, 1, "",
     "p.ini:2: Invalid value tap of a key bck: tap needs the keys after it\n"},
    // A second hat: only a stick that has it; the service alone shows one.
    {"hat_2_of_a_stick_that_has_it",
     {{"p.ini", "hat 2\nfwd F\n"}}, {"p.ini"}, {stick("Stick", 4), stick("Throttle", 40, 2)}, 0,
     "p.ini: good, for every program; hat 2 of joystick 1 Throttle\n", ""},
    {"hat_2_where_the_service_shows_only_the_first",
     {{"p.ini", "hat 2\nfwd F\n"}}, {"p.ini"}, {stick("Throttle", 40)}, 1, "",
     "p.ini: Can't read hat 2 of joystick 0 Throttle: the joystick service shows only its first hat and "
     "buttons 1 to 32, and no HID device of it was found\n"},
    {"hat_2_and_no_stick_has_it",
     {{"p.ini", "hat 2\nfwd F\n"}}, {"p.ini"}, {stick("Stick", 4, 1)}, 0,
     "p.ini: good, for every program; hat 2 not checked: no joystick with hat 2 plugged in\n", ""},
    {"button_40_where_the_service_shows_32",
     {{"p.ini", "button 40\nfwd F\n"}}, {"p.ini"}, {stick("Throttle", 48)}, 1, "",
     "p.ini: Can't read button 40 of joystick 0 Throttle: the joystick service shows only its first hat and "
     "buttons 1 to 32, and no HID device of it was found\n"},
    // A hat of four buttons: a stick with them all.
    {"a_hat_of_buttons_on_its_stick",
     {{"p.ini", "hat buttons 5 6 7 8\nbutton 2\nfwd F\n"}}, {"p.ini"}, {stick("Pedals", 8, 0, 0)}, 0,
     "p.ini: good, for every program; hat buttons 5 6 7 8, up button 2 of joystick 0 Pedals\n", ""},
    {"a_hat_of_buttons_past_the_last",
     {{"p.ini", "hat buttons 5 6 7 9\nfwd F\n"}}, {"p.ini"}, {stick("Pedals", 8, 0, 0)}, 1, "",
     "p.ini: Joystick 0 Pedals has 8 buttons, too few for hat button 9\n"},
    {"a_hat_of_buttons_and_no_stick",
     {{"p.ini", "hat buttons 5 6 7 8\nfwd F\n"}}, {"p.ini"}, {}, 0,
     "p.ini: good, for every program; hat buttons 5 6 7 8 not checked: no joystick with 8 buttons plugged in\n", ""},
    {"a_hat_of_buttons_past_what_the_service_shows",
     {{"a.ini", "program a.exe\nhat buttons 33 34 35 36\nfwd F\n"}, {"b.ini", "fwd F\n"}}, {"a.ini", "b.ini"},
     {stick("Throttle", 40)}, 1,
     "b.ini: good, for every other program; hat 1 of joystick 0 Throttle\n",
     "a.ini: Can't read button 36 of joystick 0 Throttle: the joystick service shows only its first hat and "
     "buttons 1 to 32, and no HID device of it was found\n"},
    // An up button on another stick: named after the hat's stick.
    {"an_up_button_on_another_stick",
     {{"p.ini", coolie_of_the_stick}}, {"p.ini"}, {stick("Stick", 8), stick("Throttle", 40, 2)}, 0,
     "p.ini: good, for every program; [Coolie] hat 2 of joystick 1 Throttle, up button 4 of joystick 0 Stick\n", ""},
    {"the_stick_of_the_up_button_not_plugged_in",
     {{"p.ini", coolie_of_the_stick}}, {"p.ini"}, {stick("Throttle", 40, 2)}, 0,
     "p.ini: good, for every program; [Coolie] hat 2 of joystick 0 Throttle, up button 4 not checked: no joystick "
     "Stick with 4 buttons plugged in\n",
     ""},
    {"the_stick_of_the_up_button_with_too_few",
     {{"p.ini", coolie_of_the_stick}}, {"p.ini"}, {stick("Stick", 3), stick("Throttle", 40, 2)}, 1, "",
     "p.ini: [Coolie]: Joystick 0 Stick has 3 buttons, too few for up button 4\n"},
    {"the_hats_stick_missing_and_the_buttons_short",
     {{"p.ini", coolie_of_the_stick}}, {"p.ini"}, {stick("Stick", 3)}, 1, "",
     "p.ini: [Coolie]: Joystick 0 Stick has 3 buttons, too few for up button 4\n"},
    // Several: each is checked against the one stick of the run.
    {"a_folder_of_profiles",
     {{"p/dcs.ini", "program DCS.exe\nprogram steam_app_*\nbutton 4\nfwd F\n"}, {"p/any.ini", fallback}}, {"p"},
     {stick("Stick", 4)}, 0,
     "p/any.ini: good, for every other program; hat 1 of joystick 0 Stick\n"
     "p/dcs.ini: good, for DCS.exe, steam_app_*; hat 1, up button 4 of joystick 0 Stick\n", ""},
    {"a_bad_one_among_good_ones",
     {{"a.ini", "program a.exe\nfwd F\n"}, {"b.ini", "program b.exe\nfoo F\n"}, {"c.ini", "button 6\nfwd F\n"}},
     {"a.ini", "b.ini", "c.ini"}, {stick("Stick", 4)}, 1,
     "a.ini: good, for a.exe; hat 1 of joystick 0 Stick\n",
     "b.ini:2: Invalid key foo\nc.ini: Invalud number of up button 6: joystick 0 Stick has 4 buttons\n"},
    {"the_run_needs_the_highest_hat",
     {{"a.ini", "program a.exe\nfwd F\n"}, {"b.ini", "hat 2\nbutton 2\nfwd F\n"}}, {"a.ini", "b.ini"},
     {stick("Stick", 4, 1), stick("Throttle", 4, 2)}, 0,
     "a.ini: good, for a.exe; hat 1 of joystick 1 Throttle\n"
     "b.ini: good, for every other program; hat 2, up button 2 of joystick 1 Throttle\n", ""},
    {"two_without_a_program_line",
     {{"a.ini", fallback}, {"b.ini", fallback}}, {"a.ini", "b.ini"}, {stick("Stick", 4)}, 1, "",
     "a.ini and b.ini both have no program line: only one profile may apply to every program\n"},
    {"a_folder_without_profiles",
     {{"p/", ""}}, {"p"}, {stick("Stick", 4)}, 1, "", "No profiles (*.ini files) in folder p\n"},
    // What the reader passes over, after the profile's line; its status
    // stays the profile's.
    {"words_after_a_value",
     {{"p.ini", "fwd F R\nright Ctrl + F1\nbutton 2a\nleft L # a remark is no word\nmode normal # nor here\n"
                "hat buttons 5 6 7 8 # nor here\n"}},
     {"p.ini"}, {stick("Stick", 8)}, 0,
     "p.ini: good, for every program; hat buttons 5 6 7 8, up button 2 of joystick 0 Stick\n"
     "p.ini:1: \"R\" after fwd F is ignored\n"
     "p.ini:2: \"+ F1\" after right Ctrl is ignored: key names are joined by \"+\" without blanks (\"Ctrl+F1\")\n"
     "p.ini:3: \"a\" of button 2a is ignored: the up button is 2\n", ""},
    {"no_key_at_all",
     {{"p.ini", "joystick Stick\nbutton x\n"}}, {"p.ini"}, {stick("Stick", 4)}, 0,
     "p.ini: good, for every program; hat 1 of joystick 0 Stick\n"
     "p.ini:2: button x holds no number: the hat has no up button\n"
     "p.ini: holds no key at all: it sends nothing\n", ""},
    // A program's name with blanks: the whole rest of its line.
    {"a_program_name_with_blanks",
     {{"p/dcs.ini", "program Digital Combat Simulator.exe   # the game\nfwd F\n"}, {"p/any.ini", fallback}}, {"p"},
     {stick("Stick", 4)}, 0,
     "p/any.ini: good, for every other program; hat 1 of joystick 0 Stick\n"
     "p/dcs.ini: good, for Digital Combat Simulator.exe; hat 1 of joystick 0 Stick\n", ""},
    // Notepad's "dcs.ini.txt": told, and not read.
    {"a_profile_saved_with_txt",
     {{"p/any.ini", fallback}, {"p/DCS.ini.txt", "program DCS.exe\n"}, {"p/notes.txt", "x\n"}}, {"p"},
     {stick("Stick", 4)}, 0, "p/any.ini: good, for every program; hat 1 of joystick 0 Stick\n",
     "p/DCS.ini.txt is not read: its name ends in .txt, which Windows hides; rename it to DCS.ini\n"},
    // Text from outside, each control character and byte that is no UTF-8
    // as \xNN: the file's name, the stick's, a section's, a program's, a
    // folder's, a bad line's.
    {"outside_text_shown_escaped",
     {{"p/a\x1b]0;x\x07.ini", "program G\xc2\x9b\xe9.exe\n[Co\x1b[2Jolie]\nfwd F\n"},
      {"p/b\n.ini", "program b.exe\nfoo\x1b[2J\x7f F\n"}},
     {"p"}, {stick("Stick\x1b[2J\nLost joystick 0 Stick", 4)}, 1,
     "p/a\\x1b]0;x\\x07.ini: good, for G\\xc2\\x9b\\xe9.exe; [Co\\x1b[2Jolie] hat 1 of joystick 0 "
     "Stick\\x1b[2J\\x0aLost joystick 0 Stick\n",
     "p/b\\x0a.ini:2: Invalid key foo\\x1b[2J\\x7f\n"},
    {"a_folder_named_with_control_characters",
     {{"p\t\x1b/", ""}}, {"p\t\x1b"}, {stick("Stick", 4)}, 1, "", "No profiles (*.ini files) in folder p\\x09\\x1b\n"},
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// check_case. Without it a failure would show the case as raw bytes.
void PrintTo(const check_case& c, std::ostream* os) { *os << c.name; }

// Joins the scratch folder, in which the relative paths of a case are made, with the table's rows
// as parameters.
class check_run : public scratch_folder_test, public testing::WithParamInterface<check_case> {};

// Runs the whole program as from the command line and then checks two things: what it printed, and
// that it left the keyboard, the focus, the folders and the stick's readings alone.
TEST_P(check_run, prints_a_line_for_each_profile_and_sends_nothing) {
    const check_case& c = GetParam();
    for (const auto& file : c.files) {
        // Looks at the last character, so a path in the table must not be empty.
        if (file.first.back() == '/') {
            // Called for bare folders only; for a path such as p/any.ini the folder is left to
            // write. An ASSERT, since the run would mean nothing without the folder.
            ASSERT_EQ(mkdir(file.first.c_str(), 0755), 0);
        } else {
            write(file.first, file.second);
        }
    }
    standin::state.devices = c.sticks;
    // The count is kept apart from the list of devices and has to agree with it, or sticks of the
    // case would stay out of sight.
    standin::state.num_devs = static_cast<UINT>(c.sticks.size());
    // The first entry stands where argv has the program's name, so the option is the first real
    // argument.
    std::vector<std::string> args = {"hatkeys", "--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    captured out;
    EXPECT_EQ(run_with_args(run_program, args, out), c.status);
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.err, c.err);
    // Holds for good and bad profiles alike: --check must not press a key even where a normal
    // start would go on to run.
    EXPECT_TRUE(standin::state.sent.empty());
    EXPECT_EQ(standin::state.keyboard_opens, 0);
    EXPECT_EQ(standin::state.focus_watch_starts, 0);
    EXPECT_TRUE(standin::state.watched_folders.empty());
    // Counting the sticks and asking for their capabilities is all that the check needs. Any other
    // call of the joystick service, such as one that reads a position, fails here with its name. A
    // case that ends before looking for sticks has no calls and passes.
    for (const auto& call : standin::state.joy_calls)
        EXPECT_TRUE(call.function == "joyGetNumDevs" || call.function == "joyGetDevCapsA")
            << "a stick was read: " << call.function;
}

// Names each test after its case instead of its index, so a failure can be found in the table and
// one case can be run by a filter.
INSTANTIATE_TEST_SUITE_P(check, check_run, testing::ValuesIn(check_cases),
                         [](const testing::TestParamInfo<check_case>& p) { return std::string(p.param.name); });

// The option counts only as the first argument. After a profile it is taken as one more profile
// name, and the mode stays run.
TEST(check_command_line, takes_profiles_after_the_option_only) {
    const struct {
        std::vector<std::string> args;
        program_mode mode;
        std::vector<std::string> profiles;
    } cases[] = {
        {{"hatkeys", "--check"}, program_mode::check, {}},
        {{"hatkeys", "--check", "p.ini", "profiles"}, program_mode::check, {"p.ini", "profiles"}},
        {{"hatkeys", "p.ini", "--check"}, program_mode::run, {"p.ini", "--check"}},
    };
    for (const auto& c : cases) {
        // A copy, because the parser takes char* and the strings of the table are const.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        // The pointers lead into args, which therefore must not grow or change until the parser is
        // done. No null pointer ends argv here, unlike the one main gets, so only the count tells
        // its end.
        for (std::string& a : args) argv.push_back(&a[0]);
        command_line got = parse_command_line(static_cast<int>(argv.size()), argv.data());
        // The three cases have 2, 4 and 3 arguments, so the count in the message is enough to tell
        // which one failed.
        EXPECT_EQ(got.mode, c.mode) << args.size();
        EXPECT_EQ(got.profiles, c.profiles) << args.size();
    }
}

}  // namespace
