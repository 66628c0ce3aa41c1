// Where to wait for a folder that is not there: the folders above it, each
// with the name in it that leads down to the folder. A watch on the nearest
// of them that exists sees that name made (or renamed into it), and then
// the next one down, until the folder itself is back. Pure: the backends
// (inotify, ReadDirectoryChangesW) try them in turn.
#pragma once
#include <string>
#include <vector>

// A folder above a watched one, and the name in it on the way down.
struct folder_parent {
    std::string folder;  // "." for the current folder
    std::string name;
};

// The folders above `path`, nearest first, up to its root ("/", "C:\") or,
// for a relative path, to the current folder. `separators`: "/" on Linux,
// "\\/" on Windows, where a drive ("C:") starts the root too. Empty parts
// and "." parts of the path are passed over; ".." is a name like another.
// Empty for a root or the current folder itself.
std::vector<folder_parent> folder_parents(const std::string& path, const std::string& separators);
