// The profile reader: checks every line of a profile and fills one
// profile's tables and settings from it. It prints nothing: the first bad
// line ends the reading with its message handed back to the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/small_file.h"

// What the reader hands back beside its result for the player: after a
// refused line, a hint of what was most likely meant, which the caller
// prints on the line after the message; in a profile it takes, what it
// passes over, which --check prints (each by its line, 0 for the whole
// profile). Each one line, without its line end.
struct reading_notes {
    std::string hint;  // "" for none
    std::vector<profile_note> notes;
};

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

// Sets out to the direction mask of value ("LRUDFB" letters, at most one of
// each axis pair) and returns true, or returns false with a message naming
// key in `error`.
bool read_profile(const std::string& key, const std::string& value, int& out, std::string& error);

// The "button" value as atoi reads it (optional sign, digits up to the first
// non-digit, 0 without digits), clamped to the range of int.
int parse_button_number(const std::string& value);

// The times of the timed presses, lines above the first section: each
// key's range in ms and the settings its one or two numbers set.
struct press_time_key {
    const char* key;
    int min, max;
    int profile_settings::*fields[2];  // the second is null for a time of one number
};
const int press_time_count = 3;
extern const press_time_key press_times[press_time_count];

// The mode words of a value, in the order of press_mode after `plain`.
const int press_mode_word_count = 4;
extern const char* const press_mode_words[press_mode_word_count];

// Every key the reader accepts, in the order --help shows them: the
// settings, then "up", the sector names and the sector names after "up-".
const std::vector<std::string>& profile_keys();
