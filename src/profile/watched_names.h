// Which folders the run watches for its profiles, and which names in each
// are its profiles (watched_folder.h tells a name of them from another). A
// change to one of them is a save to read; a change to any other file there
// is none of the program's business and wakes nothing.
#pragma once
#include <string>
#include <vector>

#include "platform/watched_folder.h"

// The folders to watch for the run's `sources` (files and folders; folders
// count as folders of profiles only when `several`, as they are read), one
// entry a folder, in the order they first come.
std::vector<watched_folder> watched_folders_of(const std::vector<std::string>& sources, bool several);
