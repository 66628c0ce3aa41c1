// hatkeys: holds keyboard keys for the point-of-view hat of a joystick.
#include "app/main.h"

int main(int argc, char** argv) { return run_program(argc, argv); }
