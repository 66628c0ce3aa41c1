// Small files on Windows: the handle's own type tells a file on a disk from
// a named pipe, a console or another device (CON, NUL, COM1), and the file
// is read in the C runtime's text mode, as a text stream reads it.
#include "platform/small_file.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

#include "platform.h"

namespace {

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime;
}

bool same_at_path(const std::string& path, const BY_HANDLE_FILE_INFORMATION& a) {
    WIN32_FILE_ATTRIBUTE_DATA now;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &now)) return false;
    return now.nFileSizeHigh == a.nFileSizeHigh && now.nFileSizeLow == a.nFileSizeLow &&
           now.ftLastWriteTime.dwHighDateTime == a.ftLastWriteTime.dwHighDateTime &&
           now.ftLastWriteTime.dwLowDateTime == a.ftLastWriteTime.dwLowDateTime;
}

file_kind kind_of(HANDLE file) {
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK: return file_kind::plain;
    case FILE_TYPE_PIPE: return file_kind::named_pipe;
    case FILE_TYPE_CHAR: return file_kind::device;
    default: return file_kind::other;
    }
}

// Reads the open file `fd` in text mode: at most max_bytes + 1 bytes, the
// one more telling a file that grew too large.
small_file_result read_text(int fd, std::size_t max_bytes, small_file& out) {
    char chunk[4096];
    for (;;) {
        std::size_t want = max_bytes + 1 - out.bytes.size();
        int got = _read(fd, chunk, static_cast<unsigned>(want < sizeof chunk ? want : sizeof chunk));
        if (got < 0) return small_file_result::read_failed;
        if (got == 0) return small_file_result::read;
        if (!keep_read(out, chunk, static_cast<std::size_t>(got), max_bytes)) return small_file_result::too_large;
    }
}

}  // namespace

small_file_result read_small_file(const std::string& path, std::size_t max_bytes, small_file& out) {
    out = small_file();
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out.kind = file_kind::folder;
        return small_file_result::not_plain;
    }
    // Shared for writing and deleting: an editor saves over it meanwhile.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return small_file_result::cannot_open;
    out.kind = kind_of(file);
    BY_HANDLE_FILE_INFORMATION before;
    if (out.kind == file_kind::plain && !GetFileInformationByHandle(file, &before)) out.kind = file_kind::other;
    if (out.kind == file_kind::plain && (before.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.kind = file_kind::folder;
    if (out.kind != file_kind::plain) {
        CloseHandle(file);
        return small_file_result::not_plain;
    }
    out.size = (static_cast<std::uint64_t>(before.nFileSizeHigh) << 32) | before.nFileSizeLow;
    if (out.size > max_bytes) {
        CloseHandle(file);
        return small_file_result::too_large;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(file);
        return small_file_result::read_failed;
    }
    out.bytes.reserve(static_cast<std::size_t>(out.size));
    small_file_result result = read_text(fd, max_bytes, out);
    BY_HANDLE_FILE_INFORMATION after;
    if (result == small_file_result::read &&
        (!GetFileInformationByHandle(file, &after) || !same_file(before, after) || !same_at_path(path, before)))
        result = small_file_result::changed;
    _close(fd);  // closes the handle too
    return result;
}
