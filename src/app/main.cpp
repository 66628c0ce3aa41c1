#include "app/main.h"

#include <iostream>
#include <string>
#include <utility>

#include "app/check.h"
#include "platform/clock.h"
#include "app/command_line.h"
#include "run/console_window.h"
#include "run/interrupt.h"
#include "run/discovery.h"
#include "run/hat_pass.h"
#include "run/joystick.h"
#include "run/keyboard.h"
#include "run/press.h"
#include "core/model.h"
#include "app/options.h"
#include "platform/platform_extras.h"
#include "run/profile_choice.h"
#include "profile/profile_set.h"
#include "run/reload.h"
#include "run/single_run.h"
#include "app/watch.h"

int start_up_with(run_state& run, const command_line& command) {
    if (!read_profiles(run, command.profiles)) return 0;
    // Before the joystick and the keyboard: a second hatkeys sends nothing.
    if (!claim_single_run()) return 0;
    run.wait_at_start = command.mode == program_mode::wait;
    if (!prepare_joystick(run) || !open_keyboard()) return 0;
    start_following(run);
    watch_profile_folders(run);
    return 1;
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

void poll_pass(run_state& run) {
    // A saved profile and the focused program's profile first, so that the
    // reading takes the up buttons and the move the tables of the profile
    // that applies now.
    bool focus_asked = false;
    if (run.following_focus || run.reload_pending) {
        // Read outside the lock, so that a stop lets the keys go meanwhile.
        saved_profiles saved = read_saved_profiles(run);
        if (begin_transition()) {
            switch_to_saved(run, std::move(saved), true);
            focus_asked = follow_focus_unless_resting(run, stick_resting(run));
        }
        end_transition();
    }
    read_sticks(run);
    // The stick moved after a rest that left the focus unasked: asked now,
    // before its first keys, and read with the profile that applies.
    if (!focus_asked && run.following_focus && !stick_resting(run)) {
        if (begin_transition()) follow_focus(run);
        end_transition();
    }
    // What fell due before the reading first: a hat that stayed its
    // long_time has its long press, whatever it does now.
    if (begin_transition()) {
        run_due_presses(run);
        move_hats(run, true);
    }
    end_transition();
}

void take_saved_profiles(run_state& run) {
    // The hats as the last pass read them, with the tables that apply now:
    // the keys follow the save at once, and the stick is not read for it.
    saved_profiles saved = read_saved_profiles(run);
    if (!saved.taken) return;
    if (begin_transition() && switch_to_saved(run, std::move(saved), true)) move_hats(run, false);
    end_transition();
}

void take_due_work(run_state& run) {
    if (reload_due(run)) take_saved_profiles(run);
    DWORD in_ms = 0;
    if (next_press_due(run, in_ms) && in_ms == 0) {
        if (begin_transition()) run_due_presses(run);
        end_transition();
    }
}

void wait_between_passes(run_state& run) {
    pass_wait wait = begin_wait(run);
    while (wait_on(run, wait)) take_due_work(run);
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
