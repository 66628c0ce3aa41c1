// The profiles of a run: which files the command line names, reading and
// checking them at start, and what they decide for the whole run.
#pragma once
#include "command_line.h"

// Reads the profiles the command line names (see profile_path) into
// run.profiles and takes the run's joystick and poll from them; the first
// profile applies. 1 when every one was read and accepted; 0 after the
// message. Says which profile it reads when it found one elsewhere than in
// the current folder.
int read_profiles(const command_line& command);
