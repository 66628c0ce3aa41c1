// The command line's options that read no profile: --list, --help (also -h
// and /?) and --version, each of them only as the first argument.
#pragma once

#include "app/command_line.h"

// Runs the option that the command line names and returns the exit status;
// -1 when the program is to read a profile (a path, --wait or --watch, or
// nothing).
int run_option(const command_line& command);
