#include "run/console_window.h"

#include "app/main.h"
#include "test_support.h"

namespace {

using events = std::vector<std::string>;

TEST(console_window, what_each_piece_of_news_does_to_the_window) {
    const struct {
        window_news news;
        bool own_console, exists, minimised;
        window_action action;  // restore, flash until seen, flash once
    } cases[] = {
        // A console the player typed the command in is the shell's, and
        // without a window there is nothing to show.
        {window_news::stopped, false, true, true, {false, false, false}},
        {window_news::stopped, false, true, false, {false, false, false}},
        {window_news::stopped, true, false, false, {false, false, false}},
        {window_news::stick_lost, false, true, true, {false, false, false}},
        {window_news::stick_lost, true, false, false, {false, false, false}},
        // A stop waits for the player: back from the taskbar, and flashing
        // until looked at (also when the game covers a window left open).
        {window_news::stopped, true, true, true, {true, true, false}},
        {window_news::stopped, true, true, false, {false, true, false}},
        // A loss: the game goes on, so the window stays where it is.
        {window_news::stick_lost, true, true, true, {false, false, true}},
        {window_news::stick_lost, true, true, false, {false, false, true}},
    };
    for (const auto& c : cases) {
        console_window_look look;
        look.exists = c.exists;
        look.minimised = c.minimised;
        window_action got = window_action_for(c.news, c.own_console, look);
        EXPECT_TRUE(got == c.action) << (c.news == window_news::stopped ? "stopped" : "lost") << " own "
                                     << c.own_console << " exists " << c.exists << " minimised " << c.minimised
                                     << ": restore " << got.restore << " until seen " << got.flash_until_seen
                                     << " once " << got.flash_once;
    }
}

class console_news : public scratch_folder_test {};

TEST_F(console_news, a_failed_start_shows_its_window_before_it_asks_for_a_key) {
    const struct {
        bool own_console, minimised;
        std::vector<std::string> args;
        events expected;
    } cases[] = {
        {true, true, {"hatkeys", "missing.ini"}, {"restore", "flash until seen", "key wait"}},
        {true, false, {"hatkeys", "missing.ini"}, {"flash until seen", "key wait"}},
        {true, true, {"hatkeys", "--wiat"}, {"restore", "flash until seen", "key wait"}},
        {false, true, {"hatkeys", "missing.ini"}, {}},
        {true, true, {"hatkeys", "--version"}, {}},
    };
    for (const auto& c : cases) {
        reset_program();
        standin::state.own_console = c.own_console;
        standin::state.console_look.exists = true;
        standin::state.console_look.minimised = c.minimised;
        captured out;
        run_with_args(run_program, c.args, out);
        EXPECT_EQ(standin::state.console_events, c.expected) << c.args.back() << " own " << c.own_console;
    }
}

TEST_F(console_news, a_lost_stick_flashes_once_for_each_loss) {
    write("default.ini", "fwd F\n");
    one_stick();
    standin::state.own_console = true;
    standin::state.console_look.exists = true;
    standin::state.console_look.minimised = true;
    standin::state.sleeps_before_stop = 90;
    standin::state.on_wait = [] {
        // Gone after a few passes, back some seconds later, and gone again.
        std::size_t pass = standin::state.waits.size();
        if (pass == 3 || pass == 50) standin::state.pos_ex_result = standin::state.pos_result = JOYERR_UNPLUGGED;
        if (pass == 30) standin::state.pos_ex_result = standin::state.pos_result = JOYERR_NOERROR;
    };
    captured out = capture([] {
        run.own_console = standin::state.own_console;
        ASSERT_EQ(start_up_with(run, command_line{}), 1);
        try {
            polling_loop(run);
        } catch (const standin::stop_loop&) {
        }
    });
    EXPECT_EQ(out.err, "16 16\nLost joystick 0 Stick, looking for it again\nLost joystick 0 Stick, looking for it again\n");
    EXPECT_EQ(standin::state.console_events, (events{"flash once", "flash once"}));
}

}  // namespace
