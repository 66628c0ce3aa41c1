// A profile takes effect when it is saved: the folders of the run's
// profiles are watched, and after a change in one the profiles are read
// again; a good one replaces the one in force, a bad one is reported and
// the one in force stays.
#pragma once
#include <string>
#include <vector>

#include "core/model.h"
#include "platform.h"

// How long after the first change in a watched folder the files are read:
// an editor's save is whole by then, and the new keys still come well
// within half a second of it.
const DWORD reload_settle_ms = 100;

// Every mode, at start: the folders that hold the run's profiles (a folder
// named on the command line, or the folder of a profile file) are watched.
void watch_profile_folders(run_state& run);

// A watched folder changed (a wait ended with files_changed): the profiles
// are read again once reload_settle_ms have passed since the first change
// not yet read.
void note_folder_change(run_state& run);

// Whether a reading of the profiles is pending; then `at` is when it falls
// due, on now_ms's clock.
bool reading_due_at(const run_state& run, DWORD& at);

// Whether the reading is due now.
bool reload_due(const run_state& run);

// The profiles as a save leaves them, read and checked but not yet the
// run's.
struct saved_profiles {
    bool taken = false;  // they differ from the run's, and fit together
    std::vector<loaded_profile> profiles;
    std::vector<std::string> reloaded, added, removed;  // paths
    std::vector<std::string> unfollowed;  // joystick rules that no followed stick has
};

// When the reading is due: reads every profile again (and the list of each
// folder's *.ini files). A good new text replaces its profile; a new file
// joins, a deleted one of a folder leaves. A watched folder that is gone
// keeps its profiles in force until it is back (gone_folders.h). A bad
// text, or a file that is no profile file at all (a named pipe, a device,
// too large), is reported on standard error once, naming the file and the
// line, and the profile in force stays. An empty file, or one that cannot
// be opened, is not there yet: it is read again at the next change.
// Outside the transition lock: the reading may take its time, and a stop
// lets the keys go meanwhile.
saved_profiles read_saved_profiles(run_state& run);
