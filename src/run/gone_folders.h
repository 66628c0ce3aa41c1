// A watched folder that goes (deleted, moved away) and comes back. The
// platform watches for its return and rings as for a save; the reading
// that follows tells the player, and keeps the folder's profiles in force
// while it is gone, so that the hats go on sending the keys they did.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

// The lines that tell of it, the folder's path shown safe (shown_text).
std::string folder_gone_line(const std::string& folder);
std::string folder_back_line(const std::string& folder);

// At a reading: each watched folder that is no longer there is gone (its
// line on standard error), and one that was gone is back once it is there
// and holds one of its profiles again (its line on standard output).
void note_gone_and_back(run_state& run);

// The profile files to read again, as profile_files gives them, where each
// gone folder of profiles stands for the profiles in force that were read
// from it, in their place: they stay as they are, since none of them can
// be read.
std::vector<std::pair<std::string, bool>> files_to_read_again(const run_state& run);
