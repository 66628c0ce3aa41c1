/*
 * Compares what a hat setting asks for with what a stick has, and checks the text that says what
 * is lacking, which is empty when nothing is. The first two tests call stick_lacks and
 * up_button_lacks on values built by hand. The last one goes through what_the_stick_lacks, which
 * takes the sticks from a run and the hats from a profile and its sections.
 */
#include "run/stick_lacks.h"

#include <string>

#include "test_support.h"

namespace {

TEST(stick_lacks, what_a_stick_lacks_for_a_hat) {
    const struct {
        const char* what;
        int hats, buttons;
        // The counts above may be higher than what can be read: with this set, hat 2 of 2 and
        // button 33 of 40 are there but out of reach, and the message says so instead of calling
        // them missing.
        bool service_only;
        int hat, hat_button, up_button;
        bool buttons_checked;
        const char* lacks;
    } cases[] = {
        {"it has all", 2, 12, false, 2, 0, 5, true, ""},
        {"no such hat", 1, 12, false, 2, 0, 0, true, "Joystick 0 Stick has no hat 2"},
        {"the service shows the first hat", 2, 12, true, 2, 0, 0, true,
         "Can't read hat 2 of joystick 0 Stick: the joystick service shows only its first hat and buttons 1 to 32, "
         "and no HID device of it was found"},
        {"a hat button past the last", 0, 8, false, 0, 9, 0, true,
         "Joystick 0 Stick has 8 buttons, too few for hat button 9"},
        {"a hat button the service cannot show", 0, 40, true, 0, 33, 0, true,
         "Can't read button 33 of joystick 0 Stick: the joystick service shows only its first hat and buttons 1 to "
         "32, and no HID device of it was found"},
        {"the up button past the last", 1, 4, false, 1, 0, 5, true,
         "Invalud number of up button 5: joystick 0 Stick has 4 buttons"},
        {"the up button not checked", 1, 4, false, 1, 0, 5, false, ""},
        {"the up button the service cannot show", 1, 40, true, 1, 0, 33, true,
         "Can't read button 33 of joystick 0 Stick: the joystick service shows only its first hat and buttons 1 to "
         "32, and no HID device of it was found"},
    };
    for (const auto& c : cases) {
        stick_info stick;
        stick.name = "Stick";
        stick.hats = c.hats;
        stick.buttons = c.buttons;
        stick.service_only = c.service_only;
        hat_settings hat;
        hat.hat = c.hat;
        // Hat 0 is a hat made of four buttons. The first three exist on the sticks of these rows,
        // so the fourth alone decides.
        if (c.hat == 0) hat.hat_buttons = {1, 2, 3, c.hat_button};
        // An up button of 0 is never reported as lacking, so the rows that use it test the hat
        // alone.
        hat.button_no = c.up_button;
        EXPECT_EQ(stick_lacks(0, stick, hat, c.buttons_checked), c.lacks) << c.what;
    }
}

// An up button on another stick is that stick's to lack: the hat's own
// stick is not asked for it.
TEST(stick_lacks, an_up_button_on_another_stick_is_that_sticks) {
    stick_info small;
    small.name = "Small";
    small.hats = 1;
    small.buttons = 4;
    hat_settings hat;
    hat.button_no = 5;
    hat.button_stick = 1;
    EXPECT_EQ(stick_lacks(0, small, hat, true), "");
    // The same four buttons, now asked about as the stick that holds the up button, do fall short
    // of 5.
    EXPECT_EQ(up_button_lacks(1, small, hat), "Joystick 1 Small has 4 buttons, too few for up button 5");
}

class saved_profile_lacks : public program_test {};

TEST_F(saved_profile_lacks, names_the_section_and_skips_sticks_not_followed) {
    run.sticks[0].joyid = 0;
    run.sticks[0].info.name = "Stick";
    run.sticks[0].info.hats = 1;
    run.sticks[0].info.buttons = 4;
    run.sticks[0].up_button_checked = true;
    profile_settings p;
    p.sections.emplace_back();
    p.sections[0].name = "Coolie";
    p.sections[0].hat = 2;
    EXPECT_EQ(what_the_stick_lacks(run, p), "[Coolie]: Joystick 0 Stick has no hat 2");
    // The section is skipped altogether, although it still asks for hat 2 of a stick with one hat.
    p.sections[0].stick = -1;  // its joystick waits for the next start
    EXPECT_EQ(what_the_stick_lacks(run, p), "");
    // This is the up button of the profile's own hat, outside any section, so the message has no
    // name in brackets. The section is still skipped and adds nothing.
    p.button_no = 5;
    EXPECT_EQ(what_the_stick_lacks(run, p), "Invalud number of up button 5: joystick 0 Stick has 4 buttons");
    run.sticks[0].joyid = -1;  // none followed yet
    EXPECT_EQ(what_the_stick_lacks(run, p), "");
}

}  // namespace
