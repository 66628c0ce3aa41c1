/*
 * Drives the functions that press, release and change keys, and checks which events go out, in
 * which order and form, and what is printed. A test puts the held keys into run.holds[0] and the
 * options into test_profile(), makes the call and reads the events back from standin::state.sent.
 * Direction letters are bit masks and go through update_state; chords of named keys go through
 * update_keys together with a mask. The event list grows from call to call, so tests that loop
 * over cases clear it at the start of each turn.
 */
#include "run/keyboard.h"
#include "run/press.h"

#include "test_support.h"

namespace {

using events = std::vector<std::string>;

class key_injection : public program_test {};

// The recorded key is PageUp in both modes and only its form changes, for the key down and the key
// up alike. The setting counts as on for any value but 0, which the case with 7 pins down.
TEST_F(key_injection, the_letters_keys_go_in_the_form_of_the_profiles_mode) {
    const struct {
        int use_extended;
        key_form form;
    } cases[] = {{1, key_form::navigation}, {0, key_form::keypad}, {7, key_form::navigation}};
    for (const auto& c : cases) {
        standin::state.sent.clear();
        test_profile().use_extended = c.use_extended;
        press(run, VK_PRIOR);
        unpress(run, VK_PRIOR);
        ASSERT_EQ(standin::state.sent.size(), 2u);
        for (const standin::key_sent& e : standin::state.sent) {
            EXPECT_STREQ(e.key->name, "PageUp");
            EXPECT_EQ(e.form, c.form) << c.use_extended;
        }
        EXPECT_TRUE(standin::state.sent[0].down);
        EXPECT_FALSE(standin::state.sent[1].down);
    }
}

// A send_result of 0 makes the event count as refused. The message does not depend on the trace,
// which this test leaves off; 26 is 1a in hex.
TEST_F(key_injection, a_refused_event_prints_its_code_in_decimal_and_hex) {
    standin::state.send_result = 0;
    standin::state.last_error = 26;
    captured c = capture([] { unpress(run, VK_LEFT); });
    EXPECT_EQ(c.out, "Error = 26 1a\n");
    EXPECT_EQ(c.err, "");
}

// Rows of the transition table: held and wanted masks, the key events in
// order, and both trace streams.
struct transition {
    int held;
    int wanted;
    events sent;
    const char* out;
    const char* err;
};

// The bits of the direction letters, in opposed pairs such as L with R and F with B. U's partner D
// has no constant because it appears in the rows only as a counter-tap.
const int L = 1, R = 2, U = 4, F = 16, B = 32;

// On a change every held letter goes up first, then the wanted ones go down, even one that was
// held before: F+L to F sends up L, up F, down F. A letter let go with neither itself nor its
// opposite wanted then gets a tap of the opposite, here R; L to R needs none. Home is tapped last,
// and only when nothing is wanted.
const transition transitions[] = {
    {0, F, {"down F"}, "F\n", ""},
    {F, 0, {"up F", "down B", "up B", "down Home", "up Home"}, " None\n", "-B\n"},
    {U, 0, {"up U", "down D", "up D", "down Home", "up Home"}, " None\n", "-D\n"},
    {R, 0, {"up R", "down L", "up L", "down Home", "up Home"}, " None\n", "-L\n"},
    {L, R, {"up L", "down R"}, "R\n", ""},
    {F | L, F | R, {"up L", "up F", "down R", "down F"}, "RF\n", ""},
    {F | L, F, {"up L", "up F", "down F", "down R", "up R"}, "F\n", "-R\n"},
    {F | U, L, {"up U", "up F", "down L", "down D", "up D", "down B", "up B"}, "L\n", "-D\n-B\n"},
    {L | U | F, 0,
     {"up L", "up U", "up F", "down R", "up R", "down D", "up D", "down B", "up B", "down Home", "up Home"},
     " None\n", "-R\n-D\n-B\n"},
    {B, F | L, {"up B", "down L", "down F"}, "LF\n", ""},
    {F, F, {}, "", ""},
    {0, 0, {}, "", ""},
    // Not made by the tables: both members held, the first is tapped.
    {L | R, 0, {"up L", "up R", "down L", "up L", "down Home", "up Home"}, " None\n", "-L\n"},
};

std::string letters(int mask) {
    std::string s;
    for (int i = 0; i < total_directions; ++i)
        if (mask & (1 << i)) s += direction_letters[i];
    return s.empty() ? "none" : s;
}

// GoogleTest finds this overload by the type's namespace and uses it to show a failing row as,
// say, "LF to F" instead of raw bytes.
void PrintTo(const transition& t, std::ostream* os) { *os << letters(t.held) << " to " << letters(t.wanted); }

class key_transition : public program_test, public testing::WithParamInterface<transition> {};

TEST_P(key_transition, sends_the_events_in_order_with_its_trace) {
    const transition& t = GetParam();
    // Sets the mask without pressing anything, so the recorded events belong to this one
    // transition.
    run.holds[0].state = t.held;
    test_profile().print_log = 1;
    captured c = capture([&] { update_state(run, t.wanted); });
    EXPECT_EQ(sent_events(), t.sent);
    EXPECT_EQ(c.out, t.out);
    EXPECT_EQ(c.err, t.err);
    EXPECT_EQ(run.holds[0].state, t.wanted);
}

TEST_P(key_transition, writes_nothing_with_the_trace_off) {
    const transition& t = GetParam();
    run.holds[0].state = t.held;
    captured c = capture([&] { update_state(run, t.wanted); });
    EXPECT_EQ(sent_events(), t.sent);
    EXPECT_EQ(c.out + c.err, "");
}

INSTANTIATE_TEST_SUITE_P(table, key_transition, testing::ValuesIn(transitions),
                         [](const testing::TestParamInfo<transition>& p) {
                             // GoogleTest needs a unique name of letters, digits and underscores
                             // for each row, so two rows may not share both masks.
                             return letters(p.param.held) + "_to_" + letters(p.param.wanted);
                         });

TEST_F(key_injection, numpad_mode_sends_no_extended_flag_not_even_for_home) {
    test_profile().use_extended = 0;
    run.holds[0].state = L | U | F;
    update_state(run, 0);
    // Three keys up, three counter-taps of two events and the Home tap of two make 11.
    ASSERT_EQ(standin::state.sent.size(), 11u);
    for (const standin::key_sent& e : standin::state.sent) EXPECT_EQ(e.form, key_form::keypad) << e.key->name;
}

TEST_F(key_injection, a_key_down_and_its_key_up_differ_only_in_going_up) {
    run.holds[0].state = F;
    update_state(run, 0);
    // Event 0 is the key up of F, so 1 and 2 are the two halves of the counter-tap of B.
    const standin::key_sent& down = standin::state.sent[1];
    const standin::key_sent& up = standin::state.sent[2];
    EXPECT_EQ(down.key, up.key);
    EXPECT_EQ(down.form, up.form);
    EXPECT_TRUE(down.down);
    EXPECT_FALSE(up.down);
}

TEST_F(key_injection, refused_events_each_print_in_order_among_the_trace) {
    standin::state.send_result = 0;
    standin::state.last_error = 5;
    test_profile().print_log = 1;
    captured c = capture([] {
        update_state(run, L | F);
        update_state(run, 0);
    });
    std::string eight_errors;
    // Letting go of L and F sends two keys up, two counter-taps and the Home tap: 2 + 4 + 2 = 8
    // events, each refused. With the two key downs before them that makes the 10 checked below. A
    // letter is printed after its key is sent, so its error stands before it.
    for (int i = 0; i < 8; ++i) eight_errors += "Error = 5 5\n";
    EXPECT_EQ(c.out, "Error = 5 5\nLError = 5 5\nF\n" + eight_errors + " None\n");
    EXPECT_EQ(c.err, "-R\n-B\n");
    EXPECT_EQ(standin::state.sent.size(), 10u);
    EXPECT_EQ(run.holds[0].state, 0);  // the new mask is taken all the same
}

}  // namespace

namespace {

// A chord from names joined by "+" ("" for none).
key_chord chord(const std::string& text) {
    key_chord c;
    std::size_t begin = 0;
    // For "ControlLeft+F1" the plus sign is at 11, so the first name is 0 to 11 and the next
    // begins at 12. No further plus sign is found, the end becomes 14, and begin moves to 15 and
    // ends the loop.
    while (begin < text.size()) {
        std::size_t end = text.find('+', begin);
        if (end == std::string::npos) end = text.size();
        const key_name* k = find_key(text.substr(begin, end - begin));
        // An unknown name fails the test but is left out of the chord. ASSERT_NE cannot stand
        // here, as it returns without a value.
        EXPECT_NE(k, nullptr) << text;
        if (k) c.add(*k);
        begin = end + 1;
    }
    return c;
}

// Rows of named keys: held letters or names, wanted letters or names, the
// profile's centre tap, the key events in order and the trace on standard
// output (a counter-tap's line on standard error).
struct named_transition {
    const char* what;
    int held_letters;
    const char* held;
    int wanted_letters;
    const char* wanted;
    centre_tap centre;
    const char* centre_keys;
    events sent;
    const char* out;
    const char* err;
};

// Unlike letters, a named key in both chords stays down, unless the modifiers change: then the
// ordinary keys go up and are pressed anew under the new modifiers. Modifiers go up last, in
// reverse order. Counter-taps of letters come before the names go down, so that a tap cannot lift
// a key the names hold. The centre tap needs something held before and nothing wanted now; its
// keys go down in order and up in reverse.
const named_transition named_transitions[] = {
    {"chord_down_modifiers_first", 0, "", 0, "ControlLeft+F1", centre_tap::none, "",
     {"down ControlLeft", "down F1"}, "ControlLeft+F1\n", ""},
    {"chord_written_modifier_last_still_first", 0, "", 0, "F1+ShiftRight+AltLeft", centre_tap::none, "",
     {"down ShiftRight", "down AltLeft", "down F1"}, "F1+ShiftRight+AltLeft\n", ""},
    {"chord_up_modifiers_last_no_counter_tap", 0, "F1+ShiftRight+AltLeft", 0, "", centre_tap::none, "",
     {"up F1", "up AltLeft", "up ShiftRight"}, " None\n", ""},
    {"a_key_in_both_stays_down", 0, "ControlLeft+F1", 0, "ControlLeft+F2", centre_tap::none, "",
     {"up F1", "down F2"}, "ControlLeft+F2\n", ""},
    {"a_key_added", 0, "KeyA", 0, "KeyA+KeyB", centre_tap::none, "", {"down KeyB"}, "KeyA+KeyB\n", ""},
    {"a_key_taken_away", 0, "KeyA+KeyB", 0, "KeyB", centre_tap::none, "", {"up KeyA"}, "KeyB\n", ""},
    {"a_modifier_added_presses_the_key_anew", 0, "F1", 0, "ShiftLeft+F1", centre_tap::none, "",
     {"up F1", "down ShiftLeft", "down F1"}, "ShiftLeft+F1\n", ""},
    {"a_modifier_taken_away_presses_the_key_anew", 0, "ShiftLeft+F1", 0, "F1", centre_tap::none, "",
     {"up F1", "up ShiftLeft", "down F1"}, "F1\n", ""},
    {"a_modifier_kept_while_another_comes", 0, "ShiftLeft+KeyA", 0, "ShiftLeft+ControlLeft+KeyA", centre_tap::none,
     "", {"up KeyA", "down ControlLeft", "down KeyA"}, "ShiftLeft+ControlLeft+KeyA\n", ""},
    {"letters_to_names_counter_taps_the_letters_first", 16, "", 0, "Numpad8", centre_tap::none, "",
     {"up F", "down B", "up B", "down Numpad8"}, "Numpad8\n", "-B\n"},
    {"a_counter_tap_of_the_key_the_names_hold", 32, "", 0, "ShiftLeft+ArrowUp", centre_tap::none, "",
     {"up B", "down F", "up F", "down ShiftLeft", "down ArrowUp"}, "ShiftLeft+ArrowUp\n", "-F\n"},
    {"names_to_letters", 0, "Numpad8", 16, "", centre_tap::none, "", {"up Numpad8", "down F"}, "F\n", ""},
    {"the_named_arrow_is_not_the_letter", 16, "", 0, "ArrowUp", centre_tap::none, "",
     {"up F", "down B", "up B", "down ArrowUp"}, "ArrowUp\n", "-B\n"},
    {"unchanged_sends_nothing", 0, "ControlLeft+F1", 0, "ControlLeft+F1", centre_tap::none, "", {}, "", ""},
    {"order_changed_is_a_change", 0, "KeyA+KeyB", 0, "KeyB+KeyA", centre_tap::none, "", {}, "KeyB+KeyA\n", ""},
    // The centre tap when nothing is held any more.
    {"centre_keys_tapped", 0, "KeyA", 0, "", centre_tap::keys, "ControlLeft+KeyC",
     {"up KeyA", "down ControlLeft", "down KeyC", "up KeyC", "up ControlLeft"}, " None\n", ""},
    {"centre_home_by_name", 1, "", 0, "", centre_tap::keys, "Home",
     {"up L", "down R", "up R", "down Home", "up Home"}, " None\n", "-R\n"},
    {"centre_none_after_letters", 16, "", 0, "", centre_tap::none, "", {"up F", "down B", "up B"}, " None\n", "-B\n"},
    {"centre_home_tap_after_names", 0, "KeyA", 0, "", centre_tap::home, "",
     {"up KeyA", "down Home", "up Home"}, " None\n", ""},
    {"no_centre_tap_while_keys_are_wanted", 0, "KeyA", 0, "KeyB", centre_tap::keys, "KeyC",
     {"up KeyA", "down KeyB"}, "KeyB\n", ""},
    {"nothing_to_nothing_taps_nothing", 0, "", 0, "", centre_tap::keys, "KeyC", {}, "", ""},
};

void PrintTo(const named_transition& t, std::ostream* os) { *os << t.what; }

class named_key_transition : public program_test, public testing::WithParamInterface<named_transition> {};

TEST_P(named_key_transition, sends_the_events_in_order_with_its_trace) {
    const named_transition& t = GetParam();
    profile_settings& p = test_profile();
    p.print_log = 1;
    p.centre = t.centre;
    p.centre_keys = chord(t.centre_keys);
    run.holds[0].state = t.held_letters;
    run.holds[0].held_names = chord(t.held);
    const key_chord wanted = chord(t.wanted);
    captured c = capture([&] { update_keys(run, 0, t.wanted_letters, wanted); });
    EXPECT_EQ(sent_events(), t.sent);
    EXPECT_EQ(c.out, t.out);
    EXPECT_EQ(c.err, t.err);
    EXPECT_EQ(run.holds[0].state, t.wanted_letters);
    // This equality minds the order, so KeyA+KeyB to KeyB+KeyA must store the new chord although
    // no event is sent.
    EXPECT_TRUE(run.holds[0].held_names == wanted);
    // A key without a virtual key can only have come from a name. Keys with one may be sent for a
    // letter or the Home tap too, so their form is left to other tests.
    for (const standin::key_sent& e : standin::state.sent)
        if (e.key->virtual_key == 0) {
            EXPECT_EQ(e.form, key_form::named) << e.key->name;
        }
}

INSTANTIATE_TEST_SUITE_P(table, named_key_transition, testing::ValuesIn(named_transitions),
                         [](const testing::TestParamInfo<named_transition>& p) { return p.param.what; });

TEST_F(key_injection, named_keys_go_by_name_in_either_mode_and_the_home_tap_in_the_modes_form) {
    for (int use_extended : {1, 0}) {
        standin::state.sent.clear();
        test_profile().use_extended = use_extended;
        // Home is held by name and is also the key of the centre tap, so it goes out in both ways:
        // the two keys up in the named form, then the two events of the tap in the form of the
        // mode.
        run.holds[0].held_names = chord("ArrowUp+Home");
        update_keys(run, 0, 0, key_chord());
        ASSERT_EQ(standin::state.sent.size(), 4u);
        EXPECT_EQ(standin::state.sent[0].form, key_form::named);
        EXPECT_EQ(standin::state.sent[1].form, key_form::named);
        key_form letters = use_extended ? key_form::navigation : key_form::keypad;
        EXPECT_EQ(standin::state.sent[2].form, letters);
        EXPECT_EQ(standin::state.sent[3].form, letters);
    }
}

TEST_F(key_injection, release_lets_every_key_go_without_any_tap) {
    const struct {
        int letters;
        const char* names;
        events sent;
    } cases[] = {
        {16 | 1, "", {"up L", "up F"}},
        {0, "ShiftLeft+KeyA+ControlRight", {"up KeyA", "up ControlRight", "up ShiftLeft"}},
        {0, "", {}},
    };
    for (const auto& c : cases) {
        standin::state.sent.clear();
        // A centre tap is set up so that a stray one would show as KeyC events. The letters F and
        // L get no counter-taps either, and modifiers still go up last, in reverse order.
        test_profile().centre = centre_tap::keys;
        test_profile().centre_keys = chord("KeyC");
        run.holds[0].state = c.letters;
        run.holds[0].held_names = chord(c.names);
        release_keys(run);
        EXPECT_EQ(sent_events(), c.sent) << c.names;
        EXPECT_EQ(run.holds[0].state, 0);
        EXPECT_TRUE(run.holds[0].held_names.empty());
    }
}

}  // namespace
