/*
 * Holds the messages about sticks to their exact words: not found, waited for, short of buttons,
 * found, or named by two rules. Functions that take `run` work out what is wanted, and whose file
 * wants it, from the sticks and profiles a test has put there first; the others work from their
 * arguments alone. Where several profiles are loaded, the file that asks is put in front, so those
 * tests give the profiles paths and call set_applying once they are in place.
 */
#include "run/stick_messages.h"

#include <string>
#include <vector>

#include "profile/joystick_rule.h"
#include "test_support.h"

namespace {

class stick_messages : public program_test {};

stick_info described(const char* name, int buttons, int hats) {
    stick_info info;
    info.name = name;
    info.buttons = buttons;
    info.hats = hats;
    return info;
}

// The messages of a stick not found, waited for and not checked say what
// the rule names and what the hats want of it, in one wording each.
TEST_F(stick_messages, a_stick_not_found_by_what_it_must_have) {
    const struct {
        const char* rule;
        int hat, hat_button, up_button;
        // For a hat of buttons this is its highest button. The up button is left out of it: hat
        // button 9 with up button 12 still asks for "9 buttons".
        const char* wanted;
    } cases[] = {
        {"", 1, 0, 0, "POV"},
        {"X52", 2, 0, 0, "hat 2"},
        {"", 0, 9, 0, "9 buttons"},
        {"044F:0404#2", 0, 9, 12, "9 buttons"},
    };
    for (const auto& c : cases) {
        reset_program();
        set_stick_rule(run.sticks[0], c.rule);
        test_profile().hat = c.hat;
        if (c.hat == 0) test_profile().hat_buttons = {1, 2, 3, c.hat_button};
        test_profile().button_no = c.up_button;
        // The space belongs to the rule, so an empty rule leaves no gap. "X52" gives "No joystick
        // X52 with hat 2 yet: waiting for it"; without a rule the wording turns to "joysticks" and
        // "one".
        std::string rule = *c.rule ? std::string(" ") + c.rule : "";
        EXPECT_EQ(wanted_hat(run, 0), c.wanted);
        EXPECT_EQ(no_joystick_found(run, 0),
                  std::string("Can't find joystick") + (*c.rule ? "" : "s") + rule + " with " + c.wanted + "!");
        EXPECT_EQ(waiting_for_joystick(run, 0),
                  "No joystick" + rule + " with " + c.wanted + " yet: waiting for " + (*c.rule ? "it" : "one"));
        EXPECT_EQ(no_stick_to_check(run, 0), "no joystick" + rule + " with " + c.wanted + " plugged in");
    }
}

TEST_F(stick_messages, only_up_buttons_on_a_stick_ask_for_buttons) {
    // Makes index 1 a followed stick. No hat is read from it, just the up button of a hat on the
    // other stick, so that button becomes what is wanted.
    run.followed_count = 2;
    test_profile().button_stick = 1;
    test_profile().button_no = 6;
    EXPECT_EQ(wanted_hat(run, 1), "6 buttons");
}

TEST_F(stick_messages, with_several_profiles_the_file_that_asks_comes_first) {
    run.profiles.front().path = "a.ini";
    run.profiles.emplace_back();
    run.profiles.back().path = "b.ini";
    run.profiles.back().settings.hat = 2;
    // The first profile applies, yet the messages name b.ini: the prefix goes by whose hat asks
    // for hat 2, not by which profile is in force.
    set_applying(run, 0);
    EXPECT_EQ(no_joystick_found(run, 0), "b.ini: Can't find joysticks with hat 2!");
    EXPECT_EQ(service_cannot_show_asked(run, 0, stick_part::hat, 2, 0, "Stick"),
              "b.ini: " + service_cannot_show(stick_part::hat, 2, 0, "Stick"));
}

TEST_F(stick_messages, the_up_button_past_the_last) {
    hat_settings hat;
    hat.button_no = 5;
    const struct {
        int buttons;
        bool other_stick;
        // At start there may be two lines, the second giving the range to choose from; `later`
        // packs the same into one. With 0 buttons there is no range to give, and an up button on
        // another stick needs one line in both cases.
        std::vector<std::string> at_start;
        const char* later;
    } cases[] = {
        {4, false,
         {"a.ini: Invalud number of up button 5",
          "Joystick 1 Small has 4 buttons: the up button of the first hat is one of 1 to 4 (--watch shows their "
          "numbers)"},
         "Invalud number of up button 5: joystick 1 Small has 4 buttons"},
        {0, false,
         {"a.ini: Invalud number of up button 5",
          "Joystick 1 Small has no buttons: the first hat can have no up button"},
         "Invalud number of up button 5: joystick 1 Small has no buttons"},
        {4, true, {"a.ini: Joystick 1 Small has 4 buttons, too few for up button 5"},
         "Joystick 1 Small has 4 buttons, too few for up button 5"},
    };
    for (const auto& c : cases) {
        // The hat's own stick keeps its default, so 1 here puts the up button on a different one.
        // It is unrelated to the 1 passed below, which is the joystick number shown in the text.
        hat.button_stick = c.other_stick ? 1 : 0;
        stick_info info = described("Small", c.buttons, 1);
        EXPECT_EQ(up_button_too_high_at_start("a.ini: ", 1, info, hat), c.at_start) << c.buttons;
        EXPECT_EQ(up_button_too_high(1, info, hat), c.later) << c.buttons;
    }
}

TEST_F(stick_messages, a_stick_short_of_buttons_names_the_highest_button_asked) {
    stick_info info = described("Box", 8, 1);
    // The higher number is named, and on a tie the up button: 10 and 9 name hat button 10, 10 and
    // 10 name up button 10. An up button of -1 asks for nothing.
    const struct {
        int hat_button, up_button;
        const char* message;
    } cases[] = {
        {10, -1, "Joystick 0 Box has 8 buttons, too few for hat button 10"},
        {10, 9, "Joystick 0 Box has 8 buttons, too few for hat button 10"},
        {10, 10, "Joystick 0 Box has 8 buttons, too few for up button 10"},
        {0, 12, "Joystick 0 Box has 8 buttons, too few for up button 12"},
    };
    for (const auto& c : cases) {
        stick_needs needs;
        needs.hat_button = c.hat_button;
        needs.up_button = c.up_button;
        EXPECT_EQ(too_few_buttons_asked(run, 0, needs, 0, info), c.message) << c.hat_button << " " << c.up_button;
    }
}

TEST_F(stick_messages, found_and_hats_shown) {
    EXPECT_EQ(found_joystick(3, described("Stick", 12, 1)), "Found joystick 3 Stick with 12 buttons and POV");
    EXPECT_EQ(found_joystick(0, described("Box", 24, 0)), "Found joystick 0 Box with 24 buttons");
    // A single hat is shown without a number, so 1 gives "POV" and 2 gives "2 POVs".
    const struct {
        int hats;
        const char* shown;
    } cases[] = {{0, "no POV"}, {1, "POV"}, {2, "2 POVs"}, {4, "4 POVs"}};
    for (const auto& c : cases) EXPECT_EQ(hats_shown(c.hats), c.shown) << c.hats;
}

TEST_F(stick_messages, two_rules_naming_one_stick_each_after_its_file) {
    run.followed_count = 2;
    // One rule is part of the name "Big Stick" and the other is a joystick number, so two
    // different texts end at joystick 0.
    set_stick_rule(run.sticks[0], "Stick");
    set_stick_rule(run.sticks[1], "0");
    run.sticks[0].info.name = "Big Stick";
    run.profiles.front().path = "a.ini";
    run.profiles.emplace_back();
    run.profiles.back().path = "b.ini";
    // Ties the second rule to b.ini: a rule is listed under the file whose hat reads that followed
    // stick, and a.ini stays on the first.
    run.profiles.back().settings.stick = 1;
    set_applying(run, 0);
    EXPECT_EQ(both_name_one_stick(run, 0, 1, 0),
              "a.ini: joystick Stick and b.ini: joystick 0 both name joystick 0 Big Stick: write one of them in every "
              "hat of that stick");
}

}  // namespace
