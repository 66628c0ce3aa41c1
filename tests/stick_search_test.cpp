#include "run/stick_search.h"

#include <string>
#include <vector>

#include "profile/joystick_rule.h"
#include "test_support.h"

namespace {

class stick_search : public program_test {
protected:
    // The one hat of the test's profile: hat `hat` (0: a hat of buttons
    // whose highest is `hat_button`), up button `up_button`, chosen by
    // `rule`.
    void ask(const char* rule, int hat, int hat_button, int up_button) {
        set_stick_rule(run.sticks[0], rule);
        profile_settings& p = test_profile();
        p.hat = hat;
        if (hat == 0) p.hat_buttons = {1, 2, 3, hat_button};
        p.button_no = up_button;
    }
    int search(const search_way& way, passed_over_sticks& passed) {
        stick_info info;
        int id = -1;
        captured c = capture([&] { id = search_sticks(run, 0, way, info, passed); });
        EXPECT_EQ(c.out, "");
        if (id >= 0) {
            EXPECT_EQ(info.name, standin::state.devices[static_cast<std::size_t>(id)].name);
        }
        return id;
    }
};

standin::device pov(UINT buttons, const char* name) { return stick(JOYCAPS_HASPOV, buttons, name); }

standin::device silent(standin::device d) {
    d.read_result = JOYERR_UNPLUGGED;
    return d;
}

standin::device reported(int hats, UINT buttons, const char* name) {
    standin::device d = stick(0, buttons, name);
    d.report_hats = hats;
    return d;
}

// The two ways through one set of devices: the choice at start and the
// search after an unplug, and what each says of the stick it passed over
// for its buttons.
TEST_F(stick_search, the_choice_at_start_and_the_search_after_an_unplug) {
    const struct {
        const char* what;
        const char* rule;
        int hat, hat_button, up_button;
        std::vector<standin::device> devices;
        int at_start;
        const char* short_at_start;
        int after_unplug;
        const char* short_after_unplug;
    } cases[] = {
        {"the first with a hat", "", 1, 0, 0, {stick(0, 4, "Pedals"), pov(4, "Stick")}, 1, "", 1, ""},
        {"a stick lacking a hat button is passed over at start, and decides after an unplug", "", 0, 10, 0,
         {pov(8, "Small"), pov(12, "Big")}, 1, "Joystick 0 Small has 8 buttons, too few for hat button 10", -1,
         "Joystick 0 Small has 8 buttons, too few for hat button 10"},
        {"the up button counts after an unplug alone", "", 1, 0, 10, {pov(8, "Small"), pov(12, "Big")}, 0, "", -1,
         "Joystick 0 Small has 8 buttons, too few for up button 10"},
        {"the higher of the two names the button", "", 0, 10, 12, {pov(9, "Small"), pov(12, "Big")}, 1,
         "Joystick 0 Small has 9 buttons, too few for hat button 10", -1,
         "Joystick 0 Small has 9 buttons, too few for up button 12"},
        {"a device that does not answer a reading counts at start alone", "", 1, 0, 0,
         {silent(pov(4, "Gone")), pov(4, "Stick")}, 0, "", 1, ""},
        {"after an unplug a stick short of buttons before the nth counts", "#2", 0, 10, 0,
         {pov(8, "A"), pov(12, "B"), pov(12, "C")}, 2, "Joystick 0 A has 8 buttons, too few for hat button 10", 1,
         ""},
        {"a button the joystick service cannot show turns the stick down quietly after an unplug", "", 1, 0, 40,
         {pov(40, "Throttle")}, 0, "", -1, ""},
        {"a stick read from its reports shows every button", "", 1, 0, 40, {reported(1, 40, "Throttle")}, 0, "", 0,
         ""},
        {"the rule names the stick", "Big", 1, 0, 0, {pov(12, "Small"), pov(12, "Big")}, 1, "", 1, ""},
    };
    for (const auto& c : cases) {
        reset_program();
        ask(c.rule, c.hat, c.hat_button, c.up_button);
        standin::state.num_devs = static_cast<UINT>(c.devices.size());
        standin::state.devices = c.devices;
        passed_over_sticks at_start, after;
        EXPECT_EQ(search(quiet_choice, at_start), c.at_start) << c.what;
        EXPECT_EQ(at_start.short_of_buttons, c.short_at_start) << c.what;
        EXPECT_EQ(at_start.short_id, *c.short_at_start ? 0 : -1) << c.what;
        EXPECT_EQ(search(after_unplug, after), c.after_unplug) << c.what;
        EXPECT_EQ(after.short_of_buttons, c.short_after_unplug) << c.what;
    }
}

// After an unplug the search asks every id, also past the stick it turned
// down, so that Wine's joystick service reads its list of devices again.
TEST_F(stick_search, a_search_that_takes_nothing_asks_every_id) {
    ask("", 1, 0, 10);
    standin::state.num_devs = 4;
    standin::state.devices = {pov(8, "Small"), pov(12, "Big")};
    passed_over_sticks passed;
    ASSERT_EQ(search(after_unplug, passed), -1);
    std::vector<UINT> asked;
    for (const auto& call : standin::state.joy_calls)
        if (call.function == "joyGetDevCapsA") asked.push_back(call.id);
    EXPECT_EQ(asked, (std::vector<UINT>{0, 1, 2, 3}));
}

TEST_F(stick_search, what_it_passed_over_besides_the_buttons) {
    // Hat 2 of a stick the joystick service alone reads cannot be seen.
    ask("", 2, 0, 0);
    standin::state.num_devs = 2;
    standin::state.devices = {pov(4, "Stick"), reported(2, 4, "Other")};
    passed_over_sticks unseen;
    EXPECT_EQ(search(quiet_choice, unseen), 1);
    EXPECT_EQ(unseen.hat_unseen_id, 0);
    EXPECT_EQ(unseen.hat_unseen_name, "Stick");

    // A stick another followed stick has is passed over while that one is
    // there, and is free once it is lost.
    reset_program();
    ask("", 1, 0, 0);
    standin::state.num_devs = 2;
    standin::state.devices = {pov(4, "Stick"), pov(4, "Throttle")};
    run.followed_count = 2;
    run.sticks[1].joyid = 0;
    passed_over_sticks taken;
    EXPECT_EQ(search(quiet_choice, taken), 1);
    EXPECT_EQ(taken.taken_id, 0);
    EXPECT_EQ(taken.taken_by, 1);
    EXPECT_EQ(taken_by_another(run, 0, 0), 1);
    EXPECT_EQ(taken_by_another(run, 1, 0), -1);
    run.sticks[1].lost = true;
    passed_over_sticks free;
    EXPECT_EQ(search(quiet_choice, free), 0);
    EXPECT_EQ(free.taken_id, -1);

    // The stick the rule names, without a POV that a hat on it reads.
    reset_program();
    ask("Pedals", 1, 0, 0);
    standin::state.num_devs = 2;
    standin::state.devices = {pov(4, "Stick"), stick(0, 4, "Pedals")};
    passed_over_sticks no_pov;
    EXPECT_EQ(search(quiet_choice, no_pov), -1);
    EXPECT_EQ(no_pov.no_pov_id, 1);
    EXPECT_EQ(no_pov.no_pov_name, "Pedals");
}

// A loud search shows the capability line of each device it describes.
TEST_F(stick_search, a_loud_search_shows_each_device_it_describes) {
    ask("", 1, 0, 0);
    standin::state.num_devs = 3;
    standin::state.devices = {stick(0x0F, 4, "Pedals"), pov(4, "Stick"), pov(4, "Other")};
    for (bool loud : {false, true}) {
        search_way way = quiet_choice;
        way.loud = loud;
        stick_info info;
        passed_over_sticks passed;
        int id = -1;
        captured c = capture([&] { id = search_sticks(run, 0, way, info, passed); });
        EXPECT_EQ(id, 1);
        EXPECT_EQ(c.err, loud ? "15 16\n16 16\n" : "") << loud;
    }
}

}  // namespace
