/*
 * Feeds small hand-written profiles to the reader through string streams and checks what it
 * stored, what it answered and which message it gave. One path goes through load_test_profile(),
 * whose result and printed output load() returns while the values read are looked up in
 * test_profile(). The other calls load_profile() with a profile_settings of the test's own and
 * gets the message and its line number back as values. Larger sets of inputs stand in tables, one
 * row a case, which run as parameterised tests or in a loop. Loops that read through
 * test_profile() call reset_program() before each load, so that a row is judged from the starting
 * values.
 */
#include "profile/profile.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "test_support.h"

namespace {

// What one call of load_test_profile() gave: 1 for a profile it accepted, 0 for one it refused,
// and the text printed meanwhile. The values read are not in here; a test looks them up in
// test_profile() after the load.
struct load_result {
    int result;
    captured output;
};

// Runs the reader on a text held in memory. It does not call reset_program(), so a test that loads
// several profiles and wants each to start from the defaults must do that itself. The result
// starts at -1, which is neither of the reader's answers, so a result that was never assigned
// cannot pass for a refusal.
load_result load(const std::string& text) {
    std::istringstream in(text);
    int result = -1;
    captured output = capture([&] { result = load_test_profile(in); });
    return {result, output};
}

class profile_reader : public program_test {};

// Profiles that the reader refuses, with the one message each must give.
struct refused_case {
    // Becomes the last part of the test's name, where googletest takes only letters, digits and
    // underscores, and it must be unique in the table. A dash or a blank here stops the test
    // program when it registers its tests.
    const char* name;
    // A std::string, not a plain pointer, so that a row can hold a NUL. nul_in_value gives its
    // length for that reason: "fwd F", the NUL, "F" and the LF make 8 bytes, and without the 8 the
    // text would end after "fwd F" and be a good profile.
    std::string text;
    // All that is printed to the error stream, with the line end that load_test_profile() puts
    // after the reader's message. It is compared whole, so a second message after the first one
    // fails the test too.
    std::string message;
};

// A line with a single token or only blanks is an "Invalid Entry" and is quoted whole; a first
// token that is no key is an "Invalid key". "#" starts a remark only in the first column, so " #
// remark" has the key "#". Letters are checked before pairs: "LRx" complains of x, not of L and R.
// Pairs are checked in a fixed order, so "UDLR" names L and R although U and D come first in the
// text. A CR is dropped only before an LF; at the very end of the text it stays in the quoted
// line.
const refused_case refused_cases[] = {
    {"blank_line", "mode normal\n \t \n", "Invalid Entry  \t \n"},
    {"key_alone", "debug\n", "Invalid Entry debug\n"},
    {"joined_by_equals", "debug=yes\n", "Invalid Entry debug=yes\n"},
    {"hash_after_blank_is_a_key", " # remark\n", "Invalid key #\n"},
    {"hash_alone_after_blank", " #\n", "Invalid Entry  #\n"},
    {"mode_value", "mode extended\n", "Invalid value extended of a key mode\n"},
    {"mode_value_case", "mode Normal\n", "Invalid value Normal of a key mode\n"},
    {"debug_value", "debug on\n", "Invalid value on of a key debug\n"},
    {"key_case", "Mode normal\n", "Invalid key Mode\n"},
    {"unknown_key", "fwd-up F\n", "Invalid key fwd-up\n"},
    {"up_dash_alone", "up- F\n", "Invalid key up-\n"},
    {"up_dash_up", "up-up F\n", "Invalid key up-up\n"},
    {"up_joined_to_sector", "upfwd F\n", "Invalid key upfwd\n"},
    {"equals_as_value", "a0 = F\n", "Invalid position for a0==\n"},
    {"lower_case_letter", "up-fwd f\n", "Invalid position for up-fwd=f\n"},
    {"bad_char_before_pair", "a0 LRx\n", "Invalid position for a0=x\n"},
    {"pair_order_decides", "a0 UDLR\n", "Invalid combination of L and R for a0\n"},
    {"up_pair", "up FB\n", "Invalid combination of F and B for up\n"},
    {"up_row_pair", "up-a90 BF\n", "Invalid combination of F and B for up-a90\n"},
    {"byte_order_mark", "\xEF\xBB\xBFmode normal\n", "Invalid key \xEF\xBB\xBFmode\n"},
    {"multibyte_letter", "fwd \xC3\x9C\n", "Invalid position for fwd=\xC3\n"},
    {"nul_in_value", std::string("fwd F\0F\n", 8), std::string("Invalid position for fwd=\0\n", 27)},
    {"last_line_without_end", "fwd F\nbck X", "Invalid position for bck=X\n"},
    {"crlf_entry", "mode normal\r\ndebug\r\n", "Invalid Entry debug\n"},
    {"crlf_blank_line", "mode normal\r\n \r\n", "Invalid Entry  \n"},
    {"cr_at_the_very_end_stays", "mode normal\r\ndebug\r", "Invalid Entry debug\r\n"},
    {"poll_zero", "poll 0\n", "Invalid value 0 of a key poll\n"},
    {"poll_too_long", "poll 1001\n", "Invalid value 1001 of a key poll\n"},
    {"poll_huge", "poll 99999999999999999999\n", "Invalid value 99999999999999999999 of a key poll\n"},
    {"poll_negative", "poll -5\n", "Invalid value -5 of a key poll\n"},
    {"poll_plus", "poll +5\n", "Invalid value +5 of a key poll\n"},
    {"poll_unit", "poll 10ms\n", "Invalid value 10ms of a key poll\n"},
    {"poll_fraction", "poll 2.5\n", "Invalid value 2.5 of a key poll\n"},
    {"poll_alone", "poll\n", "Invalid Entry poll\n"},
    {"hat_zero", "hat 0\n", "Invalid value 0 of a key hat\n"},
    {"hat_past_the_fourth", "hat 5\n", "Invalid value 5 of a key hat\n"},
    {"hat_huge", "hat 99999999999999999999\n", "Invalid value 99999999999999999999 of a key hat\n"},
    {"hat_negative", "hat -1\n", "Invalid value -1 of a key hat\n"},
    {"hat_plus", "hat +2\n", "Invalid value +2 of a key hat\n"},
    {"hat_letter_after", "hat 2x\n", "Invalid value 2x of a key hat\n"},
    {"hat_fraction", "hat 1.0\n", "Invalid value 1.0 of a key hat\n"},
    {"hat_name", "hat second\n", "Invalid value second of a key hat\n"},
    {"hat_alone", "hat\n", "Invalid Entry hat\n"},
    {"hat_case", "Hat 2\n", "Invalid key Hat\n"},
    {"joystick_hash_alone", "joystick T.16000M#\n", "Invalid value T.16000M# of a key joystick\n"},
    {"joystick_hash_zero", "joystick 044F:B10A#0\n", "Invalid value 044F:B10A#0 of a key joystick\n"},
    {"joystick_hash_huge", "joystick Stick#100\n", "Invalid value Stick#100 of a key joystick\n"},
    {"joystick_alone", "joystick\n", "Invalid Entry joystick\n"},
    {"joystick_case", "Joystick 1\n", "Invalid key Joystick\n"},
    // Key names: the first name that is no key, or the whole value when a
    // "+" has no name beside it or the chord holds too many keys.
    {"name_no_key", "fwd Numpad88\n", "Invalid value Numpad88 of a key fwd\n"},
    {"name_in_chord_no_key", "fwd-right ControlLeft+F99\n", "Invalid value F99 of a key fwd-right\n"},
    {"name_before_a_good_one", "up Keya+KeyB\n", "Invalid value Keya of a key up\n"},
    {"name_letter_in_chord", "up-bck KeyA+B\n", "Invalid value B of a key up-bck\n"},
    {"name_plus_at_the_end", "up Ctrl+\n", "Invalid value Ctrl+ of a key up\n"},
    {"name_plus_twice", "a45 Ctrl++KeyA\n", "Invalid value Ctrl++KeyA of a key a45\n"},
    {"name_chord_of_nine", "fwd KeyA+KeyB+KeyC+KeyD+KeyE+KeyF+KeyG+KeyH+KeyI\n",
     "Invalid value KeyA+KeyB+KeyC+KeyD+KeyE+KeyF+KeyG+KeyH+KeyI of a key fwd\n"},
    {"name_alias_case", "fwd CTRL+KeyA\n", "Invalid position for fwd=C\n"},
    {"name_letter_then_small", "fwd Fx\n", "Invalid value Fx of a key fwd\n"},
    // A value that does not begin as a name is letters.
    {"letters_plus_first", "fwd +KeyA\n", "Invalid position for fwd=+\n"},
    {"letters_small_first", "fwd kEYa\n", "Invalid position for fwd=k\n"},
    {"letters_pair_with_name_after", "fwd LR+KeyA\n", "Invalid position for fwd=+\n"},
    {"centre_letters", "centre F\n", "Invalid value F of a key centre\n"},
    {"centre_no_key", "centre Numpad88\n", "Invalid value Numpad88 of a key centre\n"},
    {"centre_none_case", "centre None\n", "Invalid value None of a key centre\n"},
    {"centre_in_chord", "centre ControlLeft+Kex\n", "Invalid value Kex of a key centre\n"},
    {"centre_alone", "centre\n", "Invalid Entry centre\n"},
    {"centre_case", "Centre none\n", "Invalid key Centre\n"},
    {"center_spelling", "center none\n", "Invalid key center\n"},
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of
// refused_case. Without it a failing test would show the parameter as a dump of the object's
// bytes.
void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }

// program_test is already a googletest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in testing::Test a second time.
class refused_profile : public profile_reader, public testing::WithParamInterface<refused_case> {};

// The result, the error stream and the standard output are all checked, so a refusal that prints
// its message on the wrong stream fails as well.
TEST_P(refused_profile, gives_exactly_its_message) {
    load_result r = load(GetParam().text);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output.err, GetParam().message);
    EXPECT_EQ(r.output.out, "");
}

INSTANTIATE_TEST_SUITE_P(messages, refused_profile, testing::ValuesIn(refused_cases),
                         [](const testing::TestParamInfo<refused_case>& p) { return p.param.name; });

// What a profile holds, as text: each cell that holds something, by its
// angle name ("a0=F", "up-a45=ControlLeft+F1", "up=..."), and the centre tap.
std::string holdings(const profile_settings& p) {
    std::string text;
    // Appends nothing for an empty cell. Letters and names are tested separately and both are
    // written when both are there, so a value left over from an earlier entry shows: after "fwd F"
    // and then "fwd KeyA" the text must have "a0=KeyA" and no "a0=F" beside it.
    auto cell = [&](const std::string& name, int mask, const key_chord& names) {
        if (mask) {
            text += name + "=";
            // Letters come out in the order of their bits, not as the profile wrote them. "BL" is
            // 32 + 1 = 33, and as bit 0 is looked at first it reads "LB".
            for (int i = 0; i < total_directions; ++i)
                if (mask & (1 << i)) text += direction_letters[i];
            text += " ";
        }
        if (!names.empty()) text += name + "=" + chord_text(names) + " ";
    };
    // Row 0 is the hat by itself and row 1 the hat with the up button held, which the "up-" in
    // front marks. sector_names[s][0] is the angle name, so a cell filled through "fwd" is still
    // listed as a0, and the fixed order of the loops makes the text comparable as a whole.
    for (int row = 0; row < 2; ++row)
        for (int s = 0; s < total_sectors; ++s)
            cell(std::string(row ? "up-" : "") + sector_names[s][0], p.profile[row][s], p.named[row][s]);
    cell("up", p.profile_up, p.named_up);
    // "Home-tap" is what a profile has without a centre line while its values are letters, whereas
    // "centre Home" is stored as a chord of one key and reads "centre=Home". The two texts differ
    // on purpose, so that a test can tell the two states apart. This part comes last and has no
    // blank after it.
    switch (p.centre) {
    case centre_tap::home: text += "centre=Home-tap"; break;
    case centre_tap::none: text += "centre=none"; break;
    case centre_tap::keys: text += "centre=" + chord_text(p.centre_keys); break;
    }
    return text;
}

// Without a centre line the centre tap depends on what the cells hold at the end, not on what was
// read on the way: "fwd KeyA" followed by "fwd F" leaves letters only and gives Home-tap, the
// reverse order gives none. A value that is a key name as a whole is taken as one, so F1 is a key
// and not the letter F with a bad character behind it. Aliases are resolved before doubles are
// dropped, which makes Ctrl+ControlLeft a single key. Eight keys are the longest chord taken;
// refused_cases has the nine.
TEST_F(profile_reader, values_of_letters_or_key_names_and_the_centre_tap) {
    const struct {
        const char* text;
        const char* holds;
    } cases[] = {
        {"fwd Numpad8\n", "a0=Numpad8 centre=none"},
        {"fwd-right ControlLeft+F1\n", "a45=ControlLeft+F1 centre=none"},
        {"up ShiftLeft+KeyA\n", "up=ShiftLeft+KeyA centre=none"},
        {"up-bck Ctrl+Shift+Alt+KeyZ\n", "up-a180=ControlLeft+ShiftLeft+AltLeft+KeyZ centre=none"},
        {"a90 KeyA+KeyA\n", "a90=KeyA centre=none"},
        {"a90 Ctrl+ControlLeft\n", "a90=ControlLeft centre=none"},
        {"fwd KeyA+KeyB+KeyC+KeyD+KeyE+KeyF+KeyG+KeyH\n", "a0=KeyA+KeyB+KeyC+KeyD+KeyE+KeyF+KeyG+KeyH centre=none"},
        // Letters keep their meaning, and with letters alone Home is tapped.
        {"fwd F\nbck BL\n", "a0=F a180=LB centre=Home-tap"},
        {"fwd F1\n", "a0=F1 centre=none"},
        {"fwd ArrowUp\nbck B\n", "a0=ArrowUp a180=B centre=none"},
        // A later entry replaces the earlier one, letters or names.
        {"fwd KeyA\nfwd F\n", "a0=F centre=Home-tap"},
        {"fwd F\nfwd KeyA\n", "a0=KeyA centre=none"},
        {"up KeyA\nup U\n", "up=U centre=Home-tap"},
        // centre, before or after the values; the last line wins.
        {"centre Home\nfwd KeyA\n", "a0=KeyA centre=Home"},
        {"fwd F\ncentre ControlLeft+KeyC\n", "a0=F centre=ControlLeft+KeyC"},
        {"fwd F\ncentre none\n", "a0=F centre=none"},
        {"centre KeyA\ncentre none\nfwd KeyB\n", "a0=KeyB centre=none"},
        {"centre none\ncentre Numpad7\n", "centre=Numpad7"},
        {"", "centre=Home-tap"},
    };
    // Each row gets a profile_settings of its own. Comparing the whole text of holdings() also
    // catches a value that landed in a second cell, which a look at the expected cell alone would
    // miss.
    for (const auto& c : cases) {
        profile_settings p;
        std::string error;
        std::istringstream in(c.text);
        ASSERT_TRUE(load_profile(in, p, error)) << c.text << ": " << error;
        EXPECT_EQ(holdings(p), c.holds) << c.text;
    }
}

// An empty text is a good profile, not an error: the answer is 1, nothing is printed, and the
// settings looked at here have their starting values, with -1 standing for no up button set.
TEST_F(profile_reader, empty_profile_changes_nothing) {
    load_result r = load("");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.output.err, "");
    EXPECT_EQ(test_profile().use_extended, 1);
    EXPECT_EQ(test_profile().button_no, -1);
    EXPECT_EQ(test_profile().print_log, 0);
    EXPECT_EQ(test_profile().profile_up, 0);
    for (auto& row : test_profile().profile)
        for (int cell : row) EXPECT_EQ(cell, 0);
}

// The index in names is the sector's number, its angle divided by 45, so a225 is sector 5. The two
// rows get different values, L = 1 for the plain key and R + U = 2 + 4 = 6 for its "up-" form, so
// that a mix-up of the rows shows. Every other cell must be 0, which is why each name starts from
// a reset program.
TEST_F(profile_reader, every_sector_name_fills_its_cell) {
    const char* names[8][2] = {{"a0", "fwd"},   {"a45", "fwd-right"}, {"a90", "right"},
                               {"a135", "bck-right"}, {"a180", "bck"}, {"a225", "bck-left"},
                               {"a270", "left"}, {"a315", "fwd-left"}};
    for (int i = 0; i < 8; ++i) {
        for (int name = 0; name < 2; ++name) {
            reset_program();
            std::string key = names[i][name];
            ASSERT_EQ(load(key + " L\nup-" + key + " RU\n").result, 1) << key;
            for (int s = 0; s < 8; ++s) {
                EXPECT_EQ(test_profile().profile[0][s], s == i ? 1 : 0) << key << " sector " << s;
                EXPECT_EQ(test_profile().profile[1][s], s == i ? 6 : 0) << key << " sector " << s;
            }
        }
    }
}

// The second "debug" line overrides the first although other entries stand between them. "mode
// numpad" is held as use_extended 0 and "mode normal" as 1, and "up F" fills profile_up with F's
// bit, 16.
TEST_F(profile_reader, settings_take_the_last_entry) {
    load_result r = load("mode numpad\ndebug yes\nbutton 3\nup F\ndebug no\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(test_profile().use_extended, 0);
    EXPECT_EQ(test_profile().print_log, 0);
    EXPECT_EQ(test_profile().button_no, 3);
    EXPECT_EQ(test_profile().profile_up, 16);
    EXPECT_EQ(load("mode normal\n").result, 1);
    EXPECT_EQ(test_profile().use_extended, 1);
}

// "010" is ten, not an octal eight. A "#" that begins the second token is part of the value, so
// "joystick #2" is stored as "#2", while the "# remark" after "poll 50" comes after the value and
// is passed over. "Stick#A" is taken as it stands because no number follows its "#"; the counts 0
// and 100 and a "#" with nothing behind it are refused in refused_cases.
TEST_F(profile_reader, poll_and_joystick_take_their_values) {
    EXPECT_EQ(test_profile().poll_interval, 100);
    EXPECT_EQ(test_profile().joystick_choice, "");
    const struct {
        const char* text;
        int poll;
        const char* joystick;
    } cases[] = {
        {"poll 1\n", 1, ""},
        {"poll 1000\n", 1000, ""},
        {"poll 010\n", 10, ""},
        {"poll 50 # remark\n", 50, ""},
        {"joystick 3\n", 100, "3"},
        {"joystick 044f:b10a#2\n", 100, "044f:b10a#2"},
        {"joystick Stick#A\n", 100, "Stick#A"},
        {"joystick #2\n", 100, "#2"},
        {"joystick T.16000M\njoystick Throttle\npoll 20\npoll 30\n", 30, "Throttle"},
    };
    for (const auto& c : cases) {
        reset_program();
        load_result r = load(c.text);
        EXPECT_EQ(r.result, 1) << c.text;
        EXPECT_EQ(r.output.err, "") << c.text;
        EXPECT_EQ(test_profile().poll_interval, c.poll) << c.text;
        EXPECT_EQ(test_profile().joystick_choice, c.joystick) << c.text;
        // Whether the line was given is worked out from the row itself: the text has the word
        // "poll" in it, or the expected joystick is not empty. A new row must therefore not use
        // "poll" inside a joystick's name.
        EXPECT_EQ(test_profile().poll_set, std::string(c.text).find("poll") != std::string::npos) << c.text;
        EXPECT_EQ(test_profile().joystick_set, c.joystick[0] != '\0') << c.text;
    }
}

// A profile without a hat line stays at 1, and a leading zero does no harm: "02" is 2. The values
// on either side of the range, 0 and 5, are among the refused cases.
TEST_F(profile_reader, hat_takes_1_to_4_and_the_last_wins) {
    EXPECT_EQ(test_profile().hat, 1);
    const struct {
        const char* text;
        int hat;
    } cases[] = {
        {"hat 1\n", 1}, {"hat 2\n", 2}, {"hat 3 # the throttle's\n", 3}, {"hat 4\n", 4},
        {"hat 02\n", 2}, {"hat 4\nhat 2\n", 2}, {"fwd F\n", 1},
    };
    for (const auto& c : cases) {
        reset_program();
        load_result r = load(c.text);
        EXPECT_EQ(r.result, 1) << c.text;
        EXPECT_EQ(r.output.err, "") << c.text;
        EXPECT_EQ(test_profile().hat, c.hat) << c.text;
    }
}

// The later line replaces the cell instead of adding to it: L = 1 and then R = 2 must leave 2.
// Were the masks joined, the cell would hold 3, a pair that one value may not contain.
TEST_F(profile_reader, both_names_address_one_cell_and_the_last_wins) {
    EXPECT_EQ(load("a0 L\nfwd R\n").result, 1);
    EXPECT_EQ(test_profile().profile[0][0], 2);
}

// Each letter sets one bit, so "FFF" is still 16, "UF" is 4 + 16 = 20, and "FL" and "LF" both give
// 17. The last line ends in a bad letter, hence the result 0; the cells filled by the lines before
// it are expected to stay.
TEST_F(profile_reader, letters_make_masks) {
    EXPECT_EQ(load("fwd FFF\nup-fwd UF\na90 FL\nbck LF\nup LRx").result, 0);
    EXPECT_EQ(test_profile().profile[0][0], 16);
    EXPECT_EQ(test_profile().profile[1][0], 20);
    EXPECT_EQ(test_profile().profile[0][2], 17);
    EXPECT_EQ(test_profile().profile[0][4], 17);
}

// Tabs, vertical tabs and form feeds part tokens just as blanks do, and blanks before the key do
// not count. The line with nothing in it is skipped, whereas one made of blanks is refused
// (blank_line in refused_cases). The words after "fwd F" are ignored.
TEST_F(profile_reader, lines_are_split_at_any_white_space) {
    load_result r = load("# comment\n\n  mode\tnumpad\n\tdebug \v\f yes # remark\r\nfwd F extra words\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.output.err, "");
    EXPECT_EQ(test_profile().use_extended, 0);
    EXPECT_EQ(test_profile().print_log, 1);
    EXPECT_EQ(test_profile().profile[0][0], 16);
}

// A CR without an LF is white space and ends no line. The first text is thus one entry, "fwd F"
// with ignored words behind it, which is why "bck" stays 0 and the mode stays at 1. In the second
// text the leading "#" turns everything into one remark.
TEST_F(profile_reader, cr_only_line_ends_make_one_line) {
    EXPECT_EQ(load("fwd F\rbck B\rmode numpad\r").result, 1);
    EXPECT_EQ(test_profile().profile[0][0], 16);
    EXPECT_EQ(test_profile().profile[0][4], 0);
    EXPECT_EQ(test_profile().use_extended, 1);
    reset_program();
    EXPECT_EQ(load("#fwd F\rbck B\r").result, 1);
    EXPECT_EQ(test_profile().profile[0][0], 0);
    EXPECT_EQ(test_profile().profile[0][4], 0);
}

// The CR goes before the line is judged, so "\r\n" is an empty line and is skipped. If it were
// kept, that line would be one of white space only and be refused.
TEST_F(profile_reader, crlf_line_ends_read_as_lf) {
    load_result r = load("\r\n# comment\r\nfwd F\r\n\r\nmode numpad\r\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.output.err, "");
    EXPECT_EQ(test_profile().profile[0][0], 16);
    EXPECT_EQ(test_profile().use_extended, 0);
}

TEST_F(profile_reader, last_line_without_end_is_applied) {
    EXPECT_EQ(load("fwd F\nbck B").result, 1);
    EXPECT_EQ(test_profile().profile[0][4], 32);
}

// Entries take effect as they are read, and nothing is undone when one is bad. The lines before
// "bogus" have set fwd to 16 and the mode to 0; the two after it are not reached, so "bck" is
// still 0 and "mode normal" has not put the mode back to 1.
TEST_F(profile_reader, bad_line_keeps_earlier_effects_and_stops) {
    load_result r = load("fwd F\nmode numpad\nbogus X\nbck B\nmode normal\n");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output.err, "Invalid key bogus\n");
    EXPECT_EQ(test_profile().profile[0][0], 16);
    EXPECT_EQ(test_profile().use_extended, 0);
    EXPECT_EQ(test_profile().profile[0][4], 0);
}

// The reader stores bits while it goes through the letters. "LUx" stops at x with 1 + 4 = 5 in the
// cell. In "FBL" each letter is good, so the whole value, 16 + 32 + 1 = 49, is stored before the
// check of pairs refuses F with B.
TEST_F(profile_reader, bad_letter_leaves_the_bits_before_it) {
    EXPECT_EQ(load("fwd LUx\n").result, 0);
    EXPECT_EQ(test_profile().profile[0][0], 5);
    EXPECT_EQ(load("up FBL\n").result, 0);
    EXPECT_EQ(test_profile().profile_up, 49);
}

// Unlike poll and hat, button takes whatever stands there: one sign, then digits up to the first
// other character, and 0 when there are none, as in "abc" and "+-3". Numbers that do not fit an
// int stop at INT_MAX or INT_MIN; std::atoi promises nothing for those. Whether the joystick has
// such a button is checked later, at start-up.
TEST_F(profile_reader, button_is_converted_like_atoi_and_clamped) {
    const struct {
        const char* value;
        int number;
    } cases[] = {
        {"7", 7},
        {"+4", 4},
        {"-2", -2},
        {"12abc", 12},
        {"abc", 0},
        {"+-3", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        reset_program();
        load_result r = load(std::string("button ") + c.value + "\n");
        EXPECT_EQ(r.result, 1) << c.value;
        EXPECT_EQ(r.output.err, "") << c.value;
        EXPECT_EQ(test_profile().button_no, c.number) << c.value;
    }
}

// A stream buffer that hands out some text and then fails as a disk would.
class failing_buf : public std::streambuf {
public:
    // The get area has to point into the member text_, which is set before this body runs. The
    // parameter has been moved from by then and is gone once the constructor returns.
    explicit failing_buf(std::string text) : text_(std::move(text)) {
        setg(&text_[0], &text_[0], &text_[0] + text_.size());
    }

protected:
    // Called once the text is used up. The stream's reading functions catch the exception and set
    // badbit instead of passing it on, so the reader meets a failed stream and not a plain end of
    // file.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text_;
};

// The text breaks off inside "bck", which by itself would be an "Invalid Entry". The message must
// be about the failed read, since a line cut short by the error says nothing about the profile.
// The complete lines before it do not save the result, which is 0.
TEST_F(profile_reader, read_error_is_reported_and_refused) {
    failing_buf buf("mode numpad\nfwd F\nbck");
    std::istream in(&buf);
    int result = -1;
    captured c = capture([&] { result = load_test_profile(in); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c.err, "Failed to read the profile\n");
}

// read_profile() turns the letters of one value into a mask and uses the key only for its message,
// so even "any key" will do. The mask starts from nothing at each call: the -1 in out gives way to
// 1 + 16 = 17, and the second call leaves 3, not 17 and 3 joined to 19. That 3 is stored although
// the pair is refused, and the message comes back in error with no line end.
TEST(read_profile_direct, reports_the_key_it_is_given) {
    int out = -1;
    std::string error;
    captured c = capture([&] { EXPECT_TRUE(read_profile("up-a45", "LF", out, error)); });
    EXPECT_EQ(out, 17);
    EXPECT_EQ(c.err, "");
    c = capture([&] { EXPECT_FALSE(read_profile("any key", "RL", out, error)); });
    EXPECT_EQ(error, "Invalid combination of L and R for any key");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(out, 3);
}

// The reader itself prints nothing: the message comes back with the number
// of its line, counted as an editor counts them, comments and empty lines
// included.
TEST(reader_prints_nothing, the_message_and_its_line_come_back) {
    // Lines count from 1, and 0 means that no line was at fault. In the CRLF row the first line is
    // good, the second is empty and skipped, and the third holds one blank, so the answer is 3.
    const struct {
        const char* text;
        bool good;
        const char* error;
        int line;
    } cases[] = {
        {"fwd F\n", true, "", 0},
        {"fwd X\n", false, "Invalid position for fwd=X", 1},
        {"# remark\n\nmode normal\nbck B\nfoo 1\n", false, "Invalid key foo", 5},
        {"fwd F\r\n\r\n \r\n", false, "Invalid Entry  ", 3},
        {"debug yes\ndebug on", false, "Invalid value on of a key debug", 2},
    };
    for (const auto& c : cases) {
        profile_settings p;
        std::string error;
        // Starts at -1 so that the 0 expected for a good profile has to be written by
        // load_profile() itself.
        int line = -1;
        std::istringstream in(c.text);
        bool good = true;
        captured out = capture([&] { good = load_profile(in, p, error, line); });
        EXPECT_EQ(good, c.good) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        if (!c.good) {
            EXPECT_EQ(error, c.error) << c.text;
        }
        EXPECT_EQ(out.err + out.out, "") << c.text;
    }
}

// Two profiles read one after the other share nothing.
TEST(reader_prints_nothing, each_profile_is_a_value_of_its_own) {
    // The second text has a single entry, so any setting of the first profile that turned up in it
    // would show against the defaults checked below.
    profile_settings first, second;
    std::string error;
    std::istringstream a("fwd F\nbutton 3\nmode numpad\nprogram DCS.exe\npoll 10\n"), b("bck B\n");
    ASSERT_TRUE(load_profile(a, first, error));
    ASSERT_TRUE(load_profile(b, second, error));
    EXPECT_EQ(first.profile[0][0], 16);
    EXPECT_EQ(second.profile[0][0], 0);
    EXPECT_EQ(second.profile[0][4], 32);
    EXPECT_EQ(second.button_no, -1);
    EXPECT_EQ(second.use_extended, 1);
    EXPECT_TRUE(second.programs.empty());
    EXPECT_EQ(first.programs, std::vector<std::string>{"DCS.exe"});
    // poll_set keeps "given in the profile" apart from "left at the default", which poll_interval
    // alone cannot do when a profile states the default value. A run with several profiles needs
    // this to find the one that sets poll.
    EXPECT_TRUE(first.poll_set);
    EXPECT_FALSE(second.poll_set);
    EXPECT_EQ(second.poll_interval, default_poll_interval);
}

// Doubles are kept and the asterisk is stored as a plain character. Only the second token counts,
// so the blanks before it and the remark behind it are left out. A "program" line without a value
// is refused like any other key alone.
TEST(program_lines, are_kept_in_order_each_its_second_token) {
    profile_settings p;
    std::string error;
    std::istringstream in("program DCS.exe\nfwd F\nprogram  steam_app_*  # Proton\nprogram DCS.exe\n");
    ASSERT_TRUE(load_profile(in, p, error)) << error;
    EXPECT_EQ(p.programs, (std::vector<std::string>{"DCS.exe", "steam_app_*", "DCS.exe"}));
    std::istringstream alone("program\n");
    EXPECT_FALSE(load_profile(alone, p, error));
    EXPECT_EQ(error, "Invalid Entry program");
}

// The list of keys is what the reader takes: each one with a value it
// accepts is a good line, and each one with a letter or case changed is
// refused as an unknown key.
TEST(profile_keys, lists_exactly_the_keys_the_reader_takes) {
    const std::vector<std::string>& keys = profile_keys();
    // Nine setting keys, three times, "up", and 32 direction keys: 8 sectors with 2 names each,
    // both with and without "up-". A new key needs this sum changed and, unless it takes the
    // letter F, a value of its own in the chain below.
    EXPECT_EQ(keys.size(), 9u + 3u + 1u + 32u);
    for (const std::string& key : keys) {
        // A value each key takes: letters for the direction keys, a number
        // for the others that want one.
        std::string value = key == "mode" ? "normal" : key == "debug" ? "no" : key == "program" ? "x.exe" : key == "poll" || key == "button" ? "5" : key == "hat" ? "2" : key == "joystick" || key == "button-joystick" ? "Stick" : key == "centre" ? "Home" : key == "tap-time" ? "40" : key == "repeat-time" ? "300 80" : key == "long-time" ? "250" : "F";
        // An up button's joystick needs an up button.
        std::string before = key == "button-joystick" ? "button 5\n" : "";
        profile_settings p;
        std::string error;
        std::istringstream good(before + key + " " + value + "\n");
        EXPECT_TRUE(load_profile(good, p, error)) << key << ": " << error;
        std::string other = key;
        // Makes the first letter a capital, "mode" to "Mode", which works because the keys begin
        // with a small ASCII letter. The line is otherwise the one just accepted, so the refusal
        // can only come from the key's case.
        other[0] = static_cast<char>(other[0] - 'a' + 'A');
        std::istringstream bad(before + other + " " + value + "\n");
        EXPECT_FALSE(load_profile(bad, p, error)) << other;
        EXPECT_EQ(error, "Invalid key " + other);
    }
    // The count above would also be right with a wrong name in the list, so some keys of each kind
    // are looked up by name.
    for (const char* key : {"mode", "button", "debug", "poll", "joystick", "program", "hat", "centre", "button-joystick",
                            "tap-time", "repeat-time", "long-time", "up", "fwd", "a315", "up-bck-left"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

}  // namespace

namespace {

// Press modes: each mode word, the long press, the times, and every refusal
// with its message and line.
struct press_case {
    const char* name;
    const char* line;      // a sector's line, "fwd ..."
    press_mode mode;
    // The mask of the short press, 0 when the keys are given by name; names is then the chord in
    // full, and "" for letters.
    int letters;           // the cell's keys
    const char* names;
    // When false, the three fields after it are only fillers: the test goes on to the next key
    // before it compares them.
    bool has_long;
    press_mode long_mode;
    int long_letters;
    const char* long_names;
};

// Without a mode word a cell is plain, and words after its letters are ignored as before. A long
// press changes that: "KeyA long KeyB" makes the short press hold, because its keys can no longer
// be plain. The long press has a mode of its own, which is hold unless a mode word follows "long",
// so "toggle KeyA long hold KeyB" and the same without "hold" would mean one thing.
const press_case press_cases[] = {
    {"plain_letters", "fwd FL", press_mode::plain, 17, "", false, press_mode::hold, 0, ""},
    {"plain_with_words_after_it", "fwd F extra words", press_mode::plain, 16, "", false, press_mode::hold, 0, ""},
    {"hold", "fwd hold F", press_mode::hold, 16, "", false, press_mode::hold, 0, ""},
    {"tap", "fwd tap F1", press_mode::tap, 0, "F1", false, press_mode::hold, 0, ""},
    {"repeat", "fwd repeat ControlLeft+KeyB", press_mode::repeat, 0, "ControlLeft+KeyB", false, press_mode::hold, 0, ""},
    {"toggle", "fwd toggle KeyC", press_mode::toggle, 0, "KeyC", false, press_mode::hold, 0, ""},
    {"long", "fwd KeyA long KeyB", press_mode::hold, 0, "KeyA", true, press_mode::hold, 0, "KeyB"},
    {"long_of_letters", "fwd F long B", press_mode::hold, 16, "", true, press_mode::hold, 32, ""},
    {"long_tap", "fwd KeyA long tap KeyB", press_mode::hold, 0, "KeyA", true, press_mode::tap, 0, "KeyB"},
    {"long_toggle", "fwd KeyA long toggle KeyB", press_mode::hold, 0, "KeyA", true, press_mode::toggle, 0, "KeyB"},
    {"long_repeat", "fwd KeyA long repeat KeyB", press_mode::hold, 0, "KeyA", true, press_mode::repeat, 0, "KeyB"},
    {"toggle_with_long", "fwd toggle KeyA long hold KeyB", press_mode::toggle, 0, "KeyA", true, press_mode::hold, 0,
     "KeyB"},
    {"a_remark_after_it", "fwd tap F1 # the radio", press_mode::tap, 0, "F1", false, press_mode::hold, 0, ""},
};

void PrintTo(const press_case& c, std::ostream* os) { *os << c.name; }

class press_values : public testing::TestWithParam<press_case> {};

TEST_P(press_values, fill_the_cell_in_every_sector_and_row_and_in_up) {
    const press_case& c = GetParam();
    // Cuts off "fwd " so that the same value can be given to other keys. Each row's line must
    // therefore begin with exactly these four characters.
    std::string value = std::string(c.line).substr(4);
    for (const std::string& key : {std::string("fwd"), std::string("up-a225"), std::string("up")}) {
        profile_settings p;
        std::string error;
        // The section line in front sends the entry to a hat of its own, which is then found in
        // sections[0] and not in the settings above the first section.
        std::istringstream in("[S]\n" + key + " " + value + "\n");
        ASSERT_TRUE(load_profile(in, p, error)) << key << ": " << error;
        const hat_settings& hat = p.sections[0];
        // Cells are numbered through both rows: 0 to 7 for the hat alone and from 8 on with the up
        // button. up-a225 is thus 8 + 225 / 45 = 13, and "up" has a cell of its own, up_cell.
        const int cell = key == "fwd" ? 0 : key == "up" ? up_cell : 8 + 5;
        const press_value& press = press_of(hat, cell);
        press_keys keys = keys_of(hat, cell);
        EXPECT_EQ(press.mode, c.mode) << key;
        EXPECT_EQ(keys.letters, c.letters) << key;
        EXPECT_EQ(chord_text(keys.names), c.names) << key;
        EXPECT_EQ(press.has_long, c.has_long) << key;
        if (!c.has_long) continue;
        EXPECT_EQ(press.long_mode, c.long_mode) << key;
        EXPECT_EQ(press.long_keys.letters, c.long_letters) << key;
        EXPECT_EQ(chord_text(press.long_keys.names), c.long_names) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(profile, press_values, testing::ValuesIn(press_cases),
                         [](const testing::TestParamInfo<press_case>& p) { return p.param.name; });

// A mode word or a long press is enough to drop the Home tap, even when the keys are letters, as
// in "fwd tap F" and "bck F long B". A centre line still decides when there is one: "centre Home"
// is stored as keys, not as centre_tap::home.
TEST(press_values, a_mode_word_makes_the_centre_tap_nothing_unless_a_centre_line_says_so) {
    for (const char* text : {"fwd tap F\n", "up toggle KeyA\n", "bck F long B\n"}) {
        profile_settings p;
        std::string error;
        std::istringstream in(text);
        ASSERT_TRUE(load_profile(in, p, error)) << error;
        EXPECT_EQ(p.centre, centre_tap::none) << text;
    }
    profile_settings p;
    std::string error;
    std::istringstream in("fwd tap F\ncentre Home\n");
    ASSERT_TRUE(load_profile(in, p, error)) << error;
    EXPECT_EQ(p.centre, centre_tap::keys);
}

TEST(press_times, take_their_defaults_and_their_values) {
    profile_settings p;
    EXPECT_EQ(p.tap_time, 50);
    EXPECT_EQ(p.repeat_delay, 400);
    EXPECT_EQ(p.repeat_interval, 100);
    EXPECT_EQ(p.long_time, 300);
    std::string error;
    // Takes the lower ends of the ranges, and 5000 as the longest delay. The text called top goes
    // to the other ends, and the values one step outside are in refused_presses.
    std::istringstream in("tap-time 10\nrepeat-time 5000 20 # slow, then fast\nlong-time 100\n[S]\nfwd tap F1\n");
    ASSERT_TRUE(load_profile(in, p, error)) << error;
    EXPECT_EQ(p.tap_time, 10);
    EXPECT_EQ(p.repeat_delay, 5000);
    EXPECT_EQ(p.repeat_interval, 20);
    EXPECT_EQ(p.long_time, 100);
    EXPECT_FALSE(p.first_hat);  // the times make no hat of the lines above the first section
    std::istringstream top("tap-time 1000\nrepeat-time 20 5000\nlong-time 5000\n");
    ASSERT_TRUE(load_profile(top, p, error)) << error;
    EXPECT_EQ(p.tap_time, 1000);
    EXPECT_EQ(p.repeat_interval, 5000);
    EXPECT_EQ(p.long_time, 5000);
}

// Unlike refused_case, the message here is the one load_profile() hands back, so it has no line
// end, and the line number is checked with it.
struct refused_press {
    const char* name;
    const char* text;
    const char* message;
    int line;
};

// A value whose words are in the wrong order or number is quoted whole, with the reason after a
// colon. When only a key or letter is bad, the shorter message names just that: "tap Kay"
// complains of Kay alone. A misspelt mode word is recognised by the keys after it, so "tapp F1" is
// told the mode words, while "tapp" alone is read as letters and fails at t. For the times, the
// rows stand one step outside each range, such as 9 and 1001 for 10 to 1000.
const refused_press refused_presses[] = {
    {"a_mode_word_alone", "fwd F\nfwd tap\n", "Invalid value tap of a key fwd: tap needs the keys after it", 2},
    {"a_mode_word_before_long", "up-left toggle long KeyB\n",
     "Invalid value toggle long KeyB of a key up-left: toggle needs the keys after it", 1},
    {"two_mode_words", "up tap hold KeyA\n", "Invalid value tap hold KeyA of a key up: tap needs the keys after it", 1},
    {"a_misspelt_mode_word", "fwd F\n\nbck tapp F1\n",
     "Invalid value tapp F1 of a key bck: tapp is no mode word (hold, tap, repeat, toggle)", 3},
    {"a_misspelt_mode_word_of_the_long_press", "left KeyA long toogle KeyB\n",
     "Invalid value KeyA long toogle KeyB of a key left: toogle is no mode word (hold, tap, repeat, toggle)", 1},
    {"long_without_keys", "left KeyA long\n", "Invalid value KeyA long of a key left: long needs the keys after it", 1},
    {"long_with_a_mode_word_alone", "left KeyA long tap\n",
     "Invalid value KeyA long tap of a key left: tap needs the keys after it", 1},
    {"long_first", "a90 long KeyB\n",
     "Invalid value long KeyB of a key a90: the keys of the short press come before long", 1},
    {"long_twice", "left KeyA long KeyB long KeyC\n",
     "Invalid value KeyA long KeyB long KeyC of a key left: long stands after the keys", 1},
    {"more_after_the_long_keys", "left tap KeyA long KeyB KeyC\n",
     "Invalid value tap KeyA long KeyB KeyC of a key left: KeyC stands after the keys", 1},
    {"a_bad_key_after_a_mode_word", "fwd tap Kay\n", "Invalid value Kay of a key fwd", 1},
    {"bad_letters_after_a_mode_word", "fwd tap FB\n", "Invalid combination of F and B for fwd", 1},
    {"a_bad_long_key", "fwd KeyA long Numpad88\n", "Invalid value Numpad88 of a key fwd", 1},
    {"a_bad_long_letter", "fwd F long X\n", "Invalid position for fwd=X", 1},
    {"a_misspelt_word_alone_is_letters_as_ever", "fwd tapp\n", "Invalid position for fwd=t", 1},
    {"tap_time_too_short", "tap-time 9\n", "Invalid value 9 of a key tap-time: 9 is no time from 10 to 1000 ms", 1},
    {"tap_time_too_long", "tap-time 1001\n",
     "Invalid value 1001 of a key tap-time: 1001 is no time from 10 to 1000 ms", 1},
    {"tap_time_not_a_number", "tap-time 5O\n", "Invalid value 5O of a key tap-time: 5O is no time from 10 to 1000 ms",
     1},
    {"tap_time_of_two", "tap-time 50 60\n",
     "Invalid value 50 60 of a key tap-time: one time is needed, from 10 to 1000 ms", 1},
    {"repeat_time_of_one", "fwd F\nrepeat-time 400\n",
     "Invalid value 400 of a key repeat-time: two times are needed, the delay and the interval, each from 20 to "
     "5000 ms",
     2},
    {"repeat_time_interval_too_short", "repeat-time 400 19\n",
     "Invalid value 400 19 of a key repeat-time: 19 is no time from 20 to 5000 ms", 1},
    {"repeat_time_delay_too_long", "repeat-time 5001 100\n",
     "Invalid value 5001 100 of a key repeat-time: 5001 is no time from 20 to 5000 ms", 1},
    {"repeat_time_signed", "repeat-time +400 100\n",
     "Invalid value +400 100 of a key repeat-time: +400 is no time from 20 to 5000 ms", 1},
    {"long_time_too_short", "long-time 99\n",
     "Invalid value 99 of a key long-time: 99 is no time from 100 to 5000 ms", 1},
    {"long_time_huge", "long-time 99999999999\n",
     "Invalid value 99999999999 of a key long-time: 99999999999 is no time from 100 to 5000 ms", 1},
    {"a_time_without_a_value", "long-time\n", "Invalid Entry long-time", 1},
    {"a_time_in_a_section", "fwd F\n[Coolie]\nlong-time 400\n",
     "Invalid key long-time in section [Coolie]: it belongs to the whole profile, above the first section", 3},
    {"a_misspelt_time", "tap_time 40\n", "Invalid key tap_time", 1},
};

void PrintTo(const refused_press& c, std::ostream* os) { *os << c.name; }

class refused_presses_test : public testing::TestWithParam<refused_press> {};

TEST_P(refused_presses_test, gives_its_message_and_line) {
    profile_settings p;
    std::string error;
    int line = 0;
    std::istringstream in(GetParam().text);
    EXPECT_FALSE(load_profile(in, p, error, line));
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(profile, refused_presses_test, testing::ValuesIn(refused_presses),
                         [](const testing::TestParamInfo<refused_press>& p) { return p.param.name; });
// "button-joystick": the joystick of a hat's up button, by the forms of a
// joystick value, and only for a hat that has an up button.
struct button_joystick_case {
    const char* name;
    std::string text;
    std::string message;  // "" for a good profile
    // 0 for a good profile. For a bad one it is the line that is blamed, which need not be the
    // last one read: a missing up button is reported at the button-joystick line, and an up button
    // among the hat's own buttons at the hat line.
    int line;
    int hat;              // good: the hat whose up button's joystick it is (hat_at)
    std::string choice;   // good: its value
};

// The button line may come after button-joystick, so whether the hat has an up button can be told
// only when its lines are complete. Button 0 counts as none, and an up button of the first hat
// does not serve a section. Buttons clash only on one joystick: with "hat buttons 5 6 7 8" on
// Throttle, up button 7 is fine on Stick and refused on Throttle.
const button_joystick_case button_joystick_cases[] = {
    {"above_the_first_section", "button 4\nbutton-joystick Stick\nfwd F\n", "", 0, 0, "Stick"},
    {"before_its_button_line", "[Coolie]\njoystick Throttle\nbutton-joystick 044F:B10A\nbutton 4\n", "", 0, 0,
     "044F:B10A"},
    {"in_a_section_beside_the_first_hat", "fwd F\n[Coolie]\njoystick Throttle\nbutton 4\nbutton-joystick Stick#2\n", "",
     0, 1, "Stick#2"},
    {"the_last_line_wins", "button 1\nbutton-joystick A\nbutton-joystick B\n", "", 0, 0, "B"},
    // A hat of buttons may have an up button of the same number on the
    // other stick.
    {"a_hat_of_buttons_and_the_same_number_elsewhere",
     "[Castle]\njoystick Throttle\nhat buttons 5 6 7 8\nbutton 7\nbutton-joystick Stick\n", "", 0, 0, "Stick"},
    {"without_a_button_line", "fwd F\nbutton-joystick Stick\n",
     "Invalid key button-joystick: it says which joystick the up button is on, and the hat has no up button (a "
     "button line)",
     2, 0, ""},
    {"with_button_0", "button-joystick Stick\nbutton 0\n",
     "Invalid key button-joystick: it says which joystick the up button is on, and the hat has no up button (a "
     "button line)",
     1, 0, ""},
    {"a_section_without_a_button_line", "fwd F\nbutton 3\n[Coolie]\njoystick Throttle\nbutton-joystick Stick\n[Castle]\n",
     "Invalid key button-joystick in section [Coolie]: it says which joystick the up button is on, and the hat has no "
     "up button (a button line)",
     5, 0, ""},
    {"the_up_button_of_its_own_stick_among_its_buttons",
     "[Castle]\njoystick Throttle\nhat buttons 5 6 7 8\nbutton 7\nbutton-joystick Throttle\n",
     "Invalid value buttons 5 6 7 8 of a key hat: button 7 is the up button", 3, 0, ""},
    {"a_bad_count", "button 2\nbutton-joystick Stick#0\n", "Invalid value Stick#0 of a key button-joystick", 2, 0, ""},
    {"misspelt", "button 2\nbutton-joystik Stick\n", "Invalid key button-joystik", 2, 0, ""},
    {"without_a_value", "button 2\nbutton-joystick\n", "Invalid Entry button-joystick", 2, 0, ""},
};

void PrintTo(const button_joystick_case& c, std::ostream* os) { *os << c.name; }

class button_joystick_line : public testing::TestWithParam<button_joystick_case> {};

TEST_P(button_joystick_line, is_taken_or_refused_with_its_message_and_line) {
    const button_joystick_case& c = GetParam();
    profile_settings p;
    std::string error;
    int line = -1;
    std::istringstream in(c.text);
    bool good = load_profile(in, p, error, line);
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(line, c.line);
    // Stops here if the reader's answer is the wrong one, so that the hats are looked at only for
    // a profile that was meant to be good and was taken.
    ASSERT_EQ(good, c.message.empty());
    if (!good) return;
    // Goes through every hat, as the value must be in the expected one and in no other. The
    // numbering depends on the text: a section is hat 0 when nothing above it makes a hat, but
    // with "fwd F" above it that first hat is 0 and the section is 1.
    for (int i = 0; i < hat_count(p); ++i) {
        const hat_settings& hat = hat_at(p, i);
        EXPECT_EQ(hat.button_joystick_set, i == c.hat) << i;
        EXPECT_EQ(hat.button_joystick_choice, i == c.hat ? c.choice : "") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(button_joystick, button_joystick_line, testing::ValuesIn(button_joystick_cases),
                         [](const testing::TestParamInfo<button_joystick_case>& p) { return p.param.name; });

}  // namespace
