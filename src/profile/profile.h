// The profile reader: checks every line of a profile and fills one
// profile's tables and settings from it. It prints nothing: the first bad
// line ends the reading with its message handed back to the caller. Its
// parts' headers come with it for the reader's callers: the hint and the
// notes (hints.h), a value's keys (key_values.h) and the setting keys, the
// press times and every key it accepts (settings.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/small_file.h"
#include "profile/hints.h"
#include "profile/key_values.h"
#include "profile/settings.h"

// true when the stream was read to its end and every line was good; false
// with the message of the first bad line (or of a read error) in `error`,
// without a line end, and that line's number, from 1, in `error_line` (0
// for a read error). `out` keeps what the lines before a bad one set.
bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line, reading_notes& notes);
bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line);
bool load_profile(std::istream& in, profile_settings& out, std::string& error);

// The most a profile file may hold: profiles are a few kilobytes, and a
// larger file is not read at all.
const std::size_t max_profile_bytes = 1024 * 1024;

// How many times a file that changes while it is read (a save under way)
// is read before it is refused.
const int profile_read_attempts = 4;

// What reading a profile file gave.
enum class file_reading {
    good,         // read and accepted
    unreadable,   // cannot be opened: "Failed to read file PATH"
    read_failed,  // opened, but a read failed partway: "Failed to read the profile"
    refused,      // no plain file, too large, or never the same twice: "PATH is not read: ..."
    bad,          // read; a line was refused
};

// Whether the message of `reading` names its file itself.
inline bool names_its_file(file_reading reading) {
    return reading == file_reading::unreadable || reading == file_reading::refused;
}

// What a file was when it was refused unread: a refusal of the same again
// is the same refusal.
struct file_stamp {
    file_kind kind = file_kind::plain;
    std::uint64_t size = 0;
};

// Reads the file at `path` as a profile into `out`, keeping the bytes read
// in `text`: only a plain file of at most max_profile_bytes, opened without
// waiting for anything, and read again while it changes under the read.
// `error`, `error_line` and `notes` as load_profile's. `stamp`, when given,
// is what the file was.
file_reading read_profile_file(const std::string& path, profile_settings& out, std::string& text,
                               std::string& error, int& error_line, file_stamp* stamp = nullptr,
                               reading_notes* notes = nullptr);
