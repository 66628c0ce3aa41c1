// The command line's options that read no profile: --list, --help (also -h
// and /?) and --version, each of them only as the first argument.
#pragma once

// Runs the option that argv[1] names and returns the exit status; -1 when
// the program is to read a profile (a path, --wait or --watch, or nothing).
int run_option(int argc, char** argv);
