/*
 * Checks how the demands of the loaded profiles add up on a followed stick, and which file is
 * named as the source of one. The tests fill `run` through add and then ask needs_of for the
 * highest hat, up button and hat button, or the file functions for a prefix such as "b.ini: ". A
 * hat and its up button may be on different sticks, so one profile can count towards two of them.
 * The last test covers what the joystick service can show.
 */
#include "run/stick_needs.h"

#include <string>

#include "test_support.h"

namespace {

class stick_needs_of : public program_test {
protected:
    // Profile `path` of the run with one hat on followed stick `stick`:
    // hat `hat` (0: four buttons up to `hat_button`) and up button
    // `up_button` on followed stick `button_stick`.
    void add(const char* path, int stick, int hat, int hat_button, int up_button, int button_stick) {
        // The run begins with one profile that has no path. The first call fills that one and
        // later calls append, so `path` must not be empty or the next call would overwrite it.
        if (!run.profiles.front().path.empty()) run.profiles.emplace_back();
        loaded_profile& p = run.profiles.back();
        p.path = path;
        p.settings.stick = stick;
        p.settings.button_stick = button_stick;
        p.settings.hat = hat;
        if (hat == 0) p.settings.hat_buttons = {1, 2, 3, hat_button};
        p.settings.button_no = up_button;
        set_applying(run, 0);
    }
};

TEST_F(stick_needs_of, the_highest_of_every_profile_on_each_stick) {
    run.followed_count = 2;
    add("a.ini", 0, 1, 0, 3, 0);
    add("b.ini", 0, 2, 0, -1, 1);
    add("c.ini", 1, 0, 12, 5, 0);
    add("d.ini", 1, 1, 0, 7, 1);
    const struct {
        int k;
        int hat, up_button, hat_button;
    } cases[] = {
        {0, 2, 5, 0},   // a.ini's up button 3 and c.ini's 5 are on it
        {1, 1, 7, 12},  // b.ini's up button reads no button; d.ini's is 7
        {2, 0, -1, 0},  // no hat reads it
    };
    for (const auto& c : cases) {
        stick_needs needs = needs_of(run, c.k);
        EXPECT_EQ(needs.hat, c.hat) << c.k;
        EXPECT_EQ(needs.up_button, c.up_button) << c.k;
        EXPECT_EQ(needs.hat_button, c.hat_button) << c.k;
        // button() is the higher of the two: 12 for stick 1, from 7 and 12, and 0 for stick 2,
        // from -1 and 0.
        EXPECT_EQ(needs.button(), std::max(c.up_button, c.hat_button)) << c.k;
    }
}

TEST_F(stick_needs_of, the_file_that_asks) {
    run.followed_count = 2;
    add("a.ini", 0, 1, 0, 3, 0);
    add("b.ini", 0, 2, 0, 4, 0);
    add("c.ini", 0, 0, 9, -1, 0);
    add("d.ini", 1, 1, 0, -1, 1);
    EXPECT_EQ(asking_file(run, 0, 2), "b.ini: ");
    EXPECT_EQ(asking_file(run, 0, 1), "a.ini: ");
    // With hat 0 the question is about the button in the last argument: up button 4 is b.ini's.
    EXPECT_EQ(asking_file(run, 0, 0, 4), "b.ini: ");
    EXPECT_EQ(asking_file(run, 0, 3), "");
    EXPECT_EQ(file_of_hat_button(run, 0, 9), "c.ini: ");
    EXPECT_EQ(file_of_hat_button(run, 0, 8), "");
    EXPECT_EQ(rule_file(run, 0), "b.ini: ");  // its highest hat past the first
    EXPECT_EQ(rule_file(run, 1), "d.ini: ");  // the first whose hat reads it
    // Unlike rule_file, this goes by order alone: a.ini is the first with a hat on the stick,
    // though b.ini asks for a higher one.
    EXPECT_EQ(file_of_rule(run, 0), "a.ini: ");
    EXPECT_EQ(file_of_rule(run, 1), "d.ini: ");
}

// With a single profile there is nothing to tell apart, so the prefix is empty even where the hat
// asked for is found; its needs are counted as usual.
TEST_F(stick_needs_of, one_profile_names_no_file) {
    add("a.ini", 0, 2, 0, 3, 0);
    EXPECT_EQ(asking_file(run, 0, 2), "");
    EXPECT_EQ(rule_file(run, 0), "");
    EXPECT_EQ(file_of_rule(run, 0), "");
    EXPECT_EQ(needs_of(run, 0).hat, 2);
}

TEST_F(stick_needs_of, before_any_profile_is_read_the_applying_profiles_hats) {
    profile_settings p;
    p.hat = 3;
    p.button_no = 6;
    run.profiles.clear();
    // `applying` points at the local `p`, which therefore has to live until needs_of has returned.
    run.applying = &p;
    stick_needs needs = needs_of(run, 0);
    EXPECT_EQ(needs.hat, 3);
    EXPECT_EQ(needs.up_button, 6);
}

TEST(service_shows, its_first_hat_and_buttons_1_to_32) {
    stick_info service, reports;
    service.service_only = true;
    const struct {
        // Used as a hat number and as a button number in turn: 2 is a hidden hat but a visible
        // button, and 33 is the first button out of reach. `reports` leaves service_only unset, so
        // nothing of it is hidden.
        int number;
        bool hat_hidden, button_hidden;
    } cases[] = {{1, false, false}, {2, true, false}, {32, true, false}, {33, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(service_hides_hat(service, c.number), c.hat_hidden) << c.number;
        EXPECT_EQ(service_hides_button(service, c.number), c.button_hidden) << c.number;
        EXPECT_FALSE(service_hides_hat(reports, c.number)) << c.number;
        EXPECT_FALSE(service_hides_button(reports, c.number)) << c.number;
    }
}

}  // namespace
