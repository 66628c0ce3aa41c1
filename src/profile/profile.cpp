#include "profile/profile.h"

#include <cstddef>
#include <sstream>
#include <utility>

#include "profile/line_words.h"
#include "profile/profile_end.h"
#include "profile/profile_lines.h"

namespace {

// The next line of `in` into `line`, without its line end; false for a
// read that stops short of the end, which is no end: never act on half a
// profile.
bool next_line(std::istream& in, std::string& line) {
    std::getline(in, line);
    if (in.bad() || (in.fail() && !in.eof())) return false;
    // A CR before the LF is part of the line end, as Windows' text mode
    // reads it, so that a profile written there reads the same here.
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line, reading_notes& notes) {
    error_line = 0;
    notes = reading_notes();
    profile_reader reader(out, error, notes);
    // A refused profile: its hint, which a byte-order mark before the
    // first line's text outweighs, and no notes.
    std::string mark;  // the hint of a byte-order mark before the first line
    auto refuse = [&] {
        if (error_line != 1) mark.clear();
        notes.hint = mark.empty() ? std::move(reader.hint) : mark;
        notes.notes.clear();
        return false;
    };
    std::string line, name;
    for (int number = 1;; ++number) {
        if (in.eof()) {
            if (!finish_profile(out, reader.first_is_hat, reader.lines, error, error_line)) return refuse();
            note_no_key(out, notes);
            return true;
        }
        if (!next_line(in, line)) {
            error = "Failed to read the profile";
            error_line = 0;
            return refuse();
        }
        if (number == 1) mark = byte_order_mark_hint(line);
        if (line.empty() || begins_remark(line)) continue;
        error_line = number;
        bool taken = section_line(line, name) ? take_section(reader, line, name, number)
                                              : take_entry(reader, line, number);
        if (!taken) return refuse();
        error_line = 0;
    }
}

bool load_profile(std::istream& in, profile_settings& out, std::string& error, int& error_line) {
    reading_notes notes;
    return load_profile(in, out, error, error_line, notes);
}

bool load_profile(std::istream& in, profile_settings& out, std::string& error) {
    int line = 0;
    return load_profile(in, out, error, line);
}

namespace {

// What a profile's path names when it is no plain file.
const char* kind_shown(file_kind kind) {
    switch (kind) {
    case file_kind::folder: return "a folder";
    case file_kind::named_pipe: return "a named pipe (FIFO)";
    case file_kind::device: return "a device";
    case file_kind::socket: return "a socket";
    default: return "no plain file";
    }
}

std::string refused_file_message(const std::string& path, small_file_result result, const small_file& file) {
    std::string head = path + " is not read: ";
    if (result == small_file_result::not_plain) return head + "a profile is a plain file, and this is " + kind_shown(file.kind);
    if (result == small_file_result::too_large)
        return head + "a profile holds at most 1 MiB (" + std::to_string(max_profile_bytes) + " bytes), and this holds " +
               (file.size > 0 ? std::to_string(file.size) + " bytes" : std::string("more"));
    return head + "it changed while it was read, " + std::to_string(profile_read_attempts) + " times in a row";
}

}  // namespace

file_reading read_profile_file(const std::string& path, profile_settings& out, std::string& text,
                               std::string& error, int& error_line, file_stamp* stamp, reading_notes* notes) {
    reading_notes none;
    if (!notes) notes = &none;
    *notes = reading_notes();
    error_line = 0;
    text.clear();
    small_file file;
    small_file_result result = small_file_result::changed;
    // A save under way: read again once it is whole, a few times at most.
    for (int attempt = 0; attempt < profile_read_attempts && result == small_file_result::changed; ++attempt)
        result = read_small_file(path, max_profile_bytes, file);
    if (stamp) *stamp = file_stamp{file.kind, file.size};
    switch (result) {
    case small_file_result::read: break;
    case small_file_result::cannot_open: error = "Failed to read file " + path; return file_reading::unreadable;
    case small_file_result::read_failed: error = "Failed to read the profile"; return file_reading::read_failed;
    default: error = refused_file_message(path, result, file); return file_reading::refused;
    }
    text = std::move(file.bytes);
    std::istringstream in(text);
    return load_profile(in, out, error, error_line, *notes) ? file_reading::good : file_reading::bad;
}
