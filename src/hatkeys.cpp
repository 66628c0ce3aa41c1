// hatkeys: holds keyboard keys for the point-of-view hat of a joystick.
#include "command_line.h"
#include "main.h"
#include "options.h"
#include "platform_extras.h"
#include "watch.h"

int main(int argc, char** argv) {
    // Asked first: how the program was started, before anything else could
    // join its console.
    bool own_console = console_of_its_own();
    command_line command = parse_command_line(argc, argv);
    int status = run_option(argc, argv);
    if (status < 0 && command.mode == program_mode::watch) status = watch_joystick(command);
    if (status < 0) {
        if (start_up_with(command)) polling_loop();
        status = 1;
    }
    if (status != 0 && own_console) keep_window_open();
    return status;
}
