// Reading a small file that may be anything: a profile's path may name a
// named pipe, a device, a socket, a folder or a file of a gigabyte, and
// none of them may make the program wait or fill its memory. Each platform
// implements it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the opened path is.
enum class file_kind { plain, folder, named_pipe, device, socket, other };

// What reading gave.
enum class small_file_result {
    read,         // `bytes` hold the whole file
    cannot_open,  // there is none, the path is empty, or it may not be read
    not_plain,    // it is no plain file (`kind` says what): nothing is read
    too_large,    // more than max_bytes: `size` (0 when it grew past them while read)
    read_failed,  // it opened, but a read failed partway
    changed,      // its size or time, or the file at its path, changed while it was read
};

struct small_file {
    file_kind kind = file_kind::plain;
    std::uint64_t size = 0;  // as the system tells it, before the read
    std::string bytes;       // what was read, as the platform's text mode gives it
};

// Opens `path` for reading without waiting for anything (a named pipe with
// no writer, a device), checks on the opened file that it is a plain file
// of at most `max_bytes` bytes, and reads it whole.
small_file_result read_small_file(const std::string& path, std::size_t max_bytes, small_file& out);

// The reading's own part, for each platform's loop: adds the `got` bytes
// of `chunk` to out.bytes; false once they are more than `max_bytes`, and
// then nothing of them is kept (the file is too large, its size unknown).
inline bool keep_read(small_file& out, const char* chunk, std::size_t got, std::size_t max_bytes) {
    out.bytes.append(chunk, got);
    if (out.bytes.size() <= max_bytes) return true;
    out.bytes.clear();
    out.bytes.shrink_to_fit();
    out.size = 0;
    return false;
}
