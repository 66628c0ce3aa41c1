// hatkeys: holds keyboard keys for the point-of-view hat of a joystick.
#include "main.h"

int main(int argc, char** argv) {
    if (!start_up(argc, argv)) return 1;
    polling_loop();
}
