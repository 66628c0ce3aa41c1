// A hat made of four buttons: its reading, the profile's line, the choice of
// the stick that has those buttons, and the keys of a pass.
#include "core/button_hat.h"

#include <sstream>

#include "app/main.h"
#include "profile/joystick_rule.h"
#include "run/stick_lacks.h"
#include "test_support.h"
#include "app/watch.h"

namespace {

// Button n is bit n - 1: {5, 6, 12} sets bits 4, 5 and 11. A number outside 1 to max_buttons makes
// set throw std::out_of_range, so a mistyped case fails loudly.
std::bitset<max_buttons> held(std::initializer_list<int> numbers) {
    std::bitset<max_buttons> b;
    for (int n : numbers) b.set(static_cast<std::size_t>(n - 1));
    return b;
}

// The four numbers stand in the order forward, right, back, left, and the expected readings are
// hundredths of a degree clockwise from forward.
TEST(button_hat, one_button_is_its_direction_two_neighbours_the_diagonal_opposites_cancel) {
    // Forward 5, right 6, back 7, left 8, as "hat buttons 5 6 7 8".
    const hat_button_numbers numbers = {5, 6, 7, 8};
    // Left with forward is the case that a plain average gets wrong: 27000 and 0 would give 13500,
    // which is back-right, while the diagonal is 31500. With three buttons down the opposite pair
    // cancels first, so 5, 7 and 6 leave right, 9000.
    const struct {
        std::initializer_list<int> down;
        DWORD reading;
    } cases[] = {
        {{}, hat_centred},
        {{5}, 0},
        {{5, 6}, 4500},
        {{6}, 9000},
        {{6, 7}, 13500},
        {{7}, 18000},
        {{7, 8}, 22500},
        {{8}, 27000},
        {{8, 5}, 31500},
        {{5, 7}, hat_centred},       // forward and back cancel
        {{6, 8}, hat_centred},       // right and left cancel
        {{5, 7, 6}, 9000},           // what is left is right
        {{5, 6, 8}, 0},              // and here forward
        {{5, 6, 7, 8}, hat_centred},
        {{1, 2, 3, 4, 9, 128}, hat_centred},  // other buttons play no part
        {{1, 6, 128}, 9000},
    };
    for (const auto& c : cases) {
        std::string what;
        // Names the held buttons in the failure message, as the cases have no names of their own.
        for (int n : c.down) what += std::to_string(n) + " ";
        EXPECT_EQ(button_hat_reading(held(c.down), numbers), c.reading) << what;
    }
    // The last button has a bit like any other.
    const hat_button_numbers high = {125, 126, 127, 128};
    // Button 128 is bit 127, the top one of the set, and stands in the fourth place, so it reads
    // as left.
    EXPECT_EQ(button_hat_reading(held({128}), high), 27000u);
}

// Each text goes through load_profile as a whole profile, so the cases also cover how the hat line
// gets on with the lines around it: a later hat line wins over an earlier one, and an up button
// outside the four is accepted.
TEST(button_hat, the_profile_line_takes_four_button_numbers) {
    const struct {
        const char* text;
        bool good;
        int buttons[4];
        // The error repeats the value without its remark: "1 2 3 #4" is told as three numbers,
        // since the "#" cuts off the 4. A number too large for an int gets the same message as 129
        // does.
        const char* error;
        int line;
    } cases[] = {
        {"hat buttons 5 6 7 8\n", true, {5, 6, 7, 8}, "", 0},
        {"hat\tbuttons  12 1 128 3   # forward right back left\n", true, {12, 1, 128, 3}, "", 0},
        {"hat buttons 007 6 5 4\n", true, {7, 6, 5, 4}, "", 0},
        {"hat 2\nhat buttons 1 2 3 4\n", true, {1, 2, 3, 4}, "", 0},
        {"button 9\nhat buttons 1 2 3 4\n", true, {1, 2, 3, 4}, "", 0},
        {"hat buttons 1 2 3\n", false, {},
         "Invalid value buttons 1 2 3 of a key hat: four button numbers are needed (forward, right, back, left), not 3",
         1},
        {"hat buttons\n", false, {},
         "Invalid value buttons of a key hat: four button numbers are needed (forward, right, back, left), not 0", 1},
        {"# five\nhat buttons 1 2 3 4 5\n", false, {},
         "Invalid value buttons 1 2 3 4 5 of a key hat: four button numbers are needed (forward, right, back, left), "
         "not 5",
         2},
        {"hat buttons 1 2 3 #4\n", false, {},
         "Invalid value buttons 1 2 3 of a key hat: four button numbers are needed (forward, right, back, left), not 3",
         1},
        {"hat buttons 1 2 0 4\n", false, {}, "Invalid value buttons 1 2 0 4 of a key hat: 0 is no button number (1 to 128)",
         1},
        {"hat buttons 1 2 129 4\n", false, {},
         "Invalid value buttons 1 2 129 4 of a key hat: 129 is no button number (1 to 128)", 1},
        {"hat buttons 1 2 +3 4\n", false, {}, "Invalid value buttons 1 2 +3 4 of a key hat: +3 is no button number (1 to 128)",
         1},
        {"hat buttons 1 x 3 4\n", false, {}, "Invalid value buttons 1 x 3 4 of a key hat: x is no button number (1 to 128)",
         1},
        {"hat buttons 99999999999 2 3 4\n", false, {},
         "Invalid value buttons 99999999999 2 3 4 of a key hat: 99999999999 is no button number (1 to 128)", 1},
        {"hat buttons 1 2 3 2\n", false, {}, "Invalid value buttons 1 2 3 2 of a key hat: button 2 stands twice", 1},
        // The up button cannot be one of the hat's, whichever line comes first.
        {"button 3\nfwd F\nhat buttons 1 2 3 4\n", false, {},
         "Invalid value buttons 1 2 3 4 of a key hat: button 3 is the up button", 3},
        {"hat buttons 1 2 3 4\nbutton 4\nfwd F\n", false, {},
         "Invalid value buttons 1 2 3 4 of a key hat: button 4 is the up button", 1},
        {"Hat buttons 1 2 3 4\n", false, {}, "Invalid key Hat", 1},
        {"hat Buttons 1 2 3 4\n", false, {}, "Invalid value Buttons of a key hat", 1},
    };
    for (const auto& c : cases) {
        profile_settings p;
        std::istringstream in(c.text);
        std::string error;
        // No line has this number, so a failed load that leaves line unset does not pass by
        // chance.
        int line = -1;
        EXPECT_EQ(load_profile(in, p, error, line), c.good) << c.text;
        if (c.good) {
            // A hat of 0 is the mark of a hat made of buttons; other code tells the two kinds
            // apart by it.
            EXPECT_EQ(p.hat, 0) << c.text;
            for (int i = 0; i < hat_button_count; ++i) EXPECT_EQ(p.hat_buttons[static_cast<std::size_t>(i)], c.buttons[i]) << c.text;
        } else {
            EXPECT_EQ(error, c.error) << c.text;
            EXPECT_EQ(line, c.line) << c.text;
        }
    }
    // A later "hat N" makes it one of the stick's hats again.
    profile_settings p;
    // The numbers must go back to 0 along with the change of hat, or the profile would still hold
    // buttons that its hat no longer uses.
    std::istringstream in("hat buttons 1 2 3 4\nhat 2\n");
    std::string error;
    ASSERT_TRUE(load_profile(in, p, error));
    EXPECT_EQ(p.hat, 2);
    for (int b : p.hat_buttons) EXPECT_EQ(b, 0);
}

class button_hat_run : public program_test {
protected:
    // Leaves the settings as a "hat buttons" line would, with hat at 0 and the numbers in the
    // order forward, right, back, left, so that a test can do without a profile text.
    void use_buttons(profile_settings& p, int f, int r, int b, int l) {
        p.hat = 0;
        p.hat_buttons[0] = f, p.hat_buttons[1] = r, p.hat_buttons[2] = b, p.hat_buttons[3] = l;
    }
};

// Three sticks stand ready: Pedals with 8 buttons and a hat, Box with 24 and no hat, Throttle with
// 40 and a hat. Box being chosen for button 20 shows that a hat of buttons asks for no POV hat.
TEST_F(button_hat_run, the_stick_chosen_has_the_hats_buttons_and_needs_no_hat_of_its_own) {
    const struct {
        const char* what;
        // The highest of the four decides which sticks will do: 6 fits the 8 buttons of Pedals, 20
        // passes over it to Box, and 64 is more than any of the three has.
        int highest_button;  // of the hat: forward, right, back are 1 2 3
        const char* choice;
        // The run has one stick for all its profiles, so this hat and the buttons must be found
        // together. Pedals has the hat but only 8 buttons, Box the buttons but no hat, which
        // leaves Throttle.
        int pov_hat;         // another profile's hat of the stick, 0 for none
        // Waiting helps only while another stick could still fit. Under the rule "Box" the named
        // stick is there and has too few buttons, so the result is 0 with or without waiting.
        bool waiting;
        // 1 stands both for a stick found and for a wait begun; out tells them apart, as it stays
        // empty while waiting.
        int result;
        const char* out;
        // One line for each stick looked at, with its capability bits and JOYCAPS_HASPOV in
        // decimal: 0x1F and 0x10 print as "31 16". The number of lines thus shows where the search
        // stopped; "31 16" alone means that Pedals was taken at once.
        const char* err;
    } cases[] = {
        {"the first with the buttons, hat or not", 20, "", 0, false, 1, "Found joystick 1 Box with 24 buttons\n",
         "31 16\n0 16\n"},
        {"one with a hat", 6, "", 0, false, 1, "Found joystick 0 Pedals with 8 buttons and POV\n", "31 16\n"},
        {"by the rule", 6, "#2", 0, false, 1, "Found joystick 1 Box with 24 buttons\n", "31 16\n0 16\n"},
        {"with another profile's hat", 20, "", 1, false, 1, "Found joystick 2 Throttle with 40 buttons and POV\n",
         "31 16\n0 16\n16 16\n"},
        {"none has them", 64, "", 0, false, 0, "",
         "31 16\n0 16\n16 16\nJoystick 0 Pedals has 8 buttons, too few for hat button 64\n"},
        {"another may still come", 64, "", 0, true, 1, "",
         "31 16\n0 16\n16 16\nNo joystick with 64 buttons yet: waiting for one\n"},
        {"the rule's stick has too few", 30, "Box", 0, false, 0, "",
         "31 16\n0 16\n16 16\nJoystick 1 Box has 24 buttons, too few for hat button 30\n"},
        {"waiting would not help", 30, "Box", 0, true, 0, "",
         "31 16\n0 16\n16 16\nJoystick 1 Box has 24 buttons, too few for hat button 30\n"},
        {"the service shows 32", 40, "", 0, false, 0, "Found joystick 2 Throttle with 40 buttons and POV\n",
         "31 16\n0 16\n16 16\nCan't read button 40 of joystick 2 Throttle: the joystick service shows only its first "
         "hat and buttons 1 to 32, and no HID device of it was found\n"},
    };
    for (const auto& k : cases) {
        // Comes before any setting of the case, since profiles, rule and sticks live in state
        // shared by all the cases.
        reset_program();
        set_stick_rule(run.sticks[0], k.choice);
        run.wait_at_start = k.waiting;
        use_buttons(test_profile(), 1, 2, 3, k.highest_button);
        if (k.pov_hat) {
            run.profiles.emplace_back();
            run.profiles.back().settings.hat = k.pov_hat;
            set_applying(run, 0);
        }
        standin::state.num_devs = 3;
        standin::state.devices = {stick(0x1F, 8, "Pedals"), stick(0, 24, "Box"), stick(0x10, 40, "Throttle")};
        // Neither of the two expected results, so a call that never assigned it would show.
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(run); });
        EXPECT_EQ(result, k.result) << k.what;
        EXPECT_EQ(c.out, k.out) << k.what;
        EXPECT_EQ(c.err, k.err) << k.what;
    }
}

// With no stick to name, the message gives the highest of the four numbers, here 12. Without
// waiting the result is 0; with it the same want is told as a wait and the result is 1.
TEST_F(button_hat_run, no_stick_at_all_names_the_buttons_wanted) {
    use_buttons(test_profile(), 1, 2, 3, 12);
    captured c = capture([] { EXPECT_EQ(prepare_joystick(run), 0); });
    EXPECT_EQ(c.err, "Can't find joysticks with 12 buttons!\n\n");
    reset_program();
    use_buttons(test_profile(), 1, 2, 3, 12);
    run.wait_at_start = true;
    c = capture([] { EXPECT_EQ(prepare_joystick(run), 1); });
    EXPECT_EQ(c.err, "No joystick with 12 buttons yet: waiting for one\n");
}

// Runs a whole profile through the choice of the stick and then the polling. The stick has exactly
// 8 buttons, just enough for the highest number of the hat.
TEST_F(button_hat_run, the_buttons_move_the_keys_as_a_hat_does_and_the_up_button_switches_the_layer) {
    std::istringstream in("hat buttons 5 6 7 8\nbutton 2\nfwd F\nfwd-right FR\nright R\nup-right U\nup D\n");
    ASSERT_EQ(load_test_profile(in), 1);
    standin::state.num_devs = 1;
    standin::state.devices = {stick(0x10, 8, "Stick")};
    ASSERT_EQ(capture([] { EXPECT_EQ(prepare_joystick(run), 1); }).err, "16 16\n");
    // The service's hat plays no part: it points back all along.
    standin::state.pov = 18000;
    const struct {
        UINT buttons;  // the button word: bit n - 1 for button n
        // The keys down, one bit each: 16 for F, 2 for R, 4 for U and 8 for D. Forward-right is
        // set to both F and R, hence 16 | 2.
        int state;
    } steps[] = {
        {0, 0},
        {1u << 4, 16},                      // 5: forward
        {(1u << 4) | (1u << 5), 16 | 2},    // 5 and 6: forward-right
        {1u << 5, 2},                       // 6: right
        {(1u << 5) | (1u << 1), 4},         // with the up button: its layer
        {(1u << 5) | (1u << 7), 0},         // right and left cancel
        {1u << 1, 8},                       // the up button alone, hat centred
        {0, 0},
    };
    // The steps follow one another in the same run, so each also checks that the keys of the step
    // before are let go: from 18 to 2, F goes up while R stays down.
    for (const auto& s : steps) {
        standin::state.button_word = s.buttons;
        capture([] { poll_pass(run); });
        EXPECT_EQ(run.holds[0].state, s.state) << s.buttons;
    }
}

// The stick is chosen first, under the fixture's own profile, because what_the_stick_lacks
// measures a new profile against the stick in use. Button 8 of 8 is still there, so the answer is
// empty; 9 is one too many, wherever it stands among the four.
TEST_F(button_hat_run, a_saved_profile_asks_for_buttons_the_stick_has) {
    standin::state.num_devs = 1;
    standin::state.devices = {stick(0x10, 8, "Stick")};
    ASSERT_EQ(capture([] { EXPECT_EQ(prepare_joystick(run), 1); }).err, "16 16\n");
    profile_settings p;
    use_buttons(p, 1, 2, 3, 8);
    EXPECT_EQ(what_the_stick_lacks(run, p), "");
    use_buttons(p, 1, 9, 3, 4);
    EXPECT_EQ(what_the_stick_lacks(run, p), "Joystick 0 Stick has 8 buttons, too few for hat button 9");
}

// Buttons 5 and 6 are forward and right of the first hat, so it shows the diagonal. For the hat of
// 9 to 12, only 12 is down, which is left.
TEST_F(button_hat_run, watch_shows_the_hat_of_buttons_by_its_numbers) {
    stick_reading r;
    r.hat[0] = 9000;
    r.buttons = held({5, 6, 12});
    EXPECT_EQ(watch_text(true, r, {}, {{5, 6, 7, 8}}), "hat buttons 5 6 7 8 fwd-right (a45), buttons held: 5 6 12");
    // Hat 1 carries its number here because it is no longer the only hat on the line.
    EXPECT_EQ(watch_text(true, r, {1}, {{9, 10, 11, 12}}),
              "hat 1 right (a90), hat buttons 9 10 11 12 left (a270), buttons held: 5 6 12");
    // Without an answer only the direction gives way; the buttons are still printed from the
    // reading that was passed in.
    EXPECT_EQ(watch_text(false, r, {}, {{5, 6, 7, 8}}), "hat buttons 5 6 7 8 no answer, buttons held: 5 6 12");
    use_buttons(test_profile(), 5, 6, 7, 8);
    run.profiles.emplace_back();
    use_buttons(run.profiles.back().settings, 5, 6, 7, 8);
    run.profiles.emplace_back();
    run.profiles.back().settings.hat = 2;
    stick_info info;
    info.hats = 2;
    // The stick has two hats, yet only hat 2 is listed, as no profile uses hat 1. The two profiles
    // with the same four buttons add nothing here and count as one hat in the next check.
    EXPECT_EQ(watched_hats(run, info, true, 0), std::vector<int>{2});
    EXPECT_EQ(watched_button_hats(run, 0), (std::vector<hat_button_numbers>{{5, 6, 7, 8}}));
}

}  // namespace
