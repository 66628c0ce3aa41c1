// hatkeys: holds keyboard keys for the point-of-view hat of a joystick.
#include "main.h"
#include "options.h"

int main(int argc, char** argv) {
    int status = run_option(argc, argv);
    if (status >= 0) return status;
    if (!start_up(argc, argv)) return 1;
    polling_loop();
}
