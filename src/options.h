// The command line's options: --list, --help and --version, each of them
// only as the first argument. Any other first argument is a profile path.
#pragma once

// Runs the option that argv[1] names and returns the exit status; -1 when
// there is no option and the program is to start as usual.
int run_option(int argc, char** argv);
