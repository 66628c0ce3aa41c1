#include "app/main.h"

#include <iostream>

#include "app/check.h"
#include "platform/clock.h"
#include "app/command_line.h"
#include "run/console_window.h"
#include "run/interrupt.h"
#include "run/discovery.h"
#include "core/model.h"
#include "app/options.h"
#include "run/pass.h"
#include "platform/platform_extras.h"
#include "run/profile_choice.h"
#include "profile/profile_set.h"
#include "run/reload.h"
#include "run/single_run.h"
#include "app/watch.h"

bool start_up_with(run_state& run, const command_line& command) {
    if (!read_profiles(run, command.profiles)) return false;
    // Before the joystick and the keyboard: a second hatkeys sends nothing.
    if (!claim_single_run()) return false;
    run.wait_at_start = command.mode == program_mode::wait;
    if (!prepare_joystick(run) || !open_keyboard()) return false;
    start_following(run);
    watch_profile_folders(run);
    return true;
}

void keep_window_open() {
    // Minimised, the window would keep the messages out of sight.
    show_news(window_news::stopped, true);
    // An empty line after the messages.
    std::cerr << "\nPress any key to close this window." << std::endl;
    wait_for_any_key();
}

int run_program(int argc, char** argv) {
    // Asked first: how the program was started, before anything else could
    // join its console.
    bool own_console = console_of_its_own();
    // The run: made here, and handed to every step that reads or changes it.
    run_state run;
    run.own_console = own_console;
    command_line command = parse_command_line(argc, argv);
    int status = run_option(command);
    if (status < 0 && command.mode == program_mode::watch) status = watch_joystick(run, command);
    if (status < 0 && command.mode == program_mode::check) status = check_profiles(run, command);
    if (status < 0) {
        if (start_up_with(run, command)) polling_loop(run);
        status = 1;
    }
    // --check from a shortcut or a double-click: its lines stay readable
    // also when every profile is good.
    bool to_be_read = status != 0 || command.mode == program_mode::check;
    if (to_be_read && own_console) keep_window_open();
    return status;
}

void polling_loop(run_state& run) {
    // A short interval needs a finer timer than Windows' default of about
    // 15.6 ms, or every wait would last at least that long. The process keeps
    // it until it ends.
    if (run.poll_interval < default_poll_interval) begin_fine_timer();
    install_interrupt_handler(run);
    for (;;) {
        poll_pass(run);
        wait_between_passes(run);
    }
}
