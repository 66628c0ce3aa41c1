// Small files on Linux: opened without blocking, so that a FIFO's open does
// not wait for a writer, and checked on the descriptor, so that what was
// checked is what is read.
#include "platform/small_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return file_kind::plain;
    if (S_ISDIR(mode)) return file_kind::folder;
    if (S_ISFIFO(mode)) return file_kind::named_pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return file_kind::device;
    if (S_ISSOCK(mode)) return file_kind::socket;
    return file_kind::other;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

small_file_result read_open(int fd, const std::string& path, std::size_t max_bytes, small_file& out) {
    struct stat before;
    if (fstat(fd, &before) != 0) return small_file_result::read_failed;
    out.kind = kind_of(before.st_mode);
    if (out.kind != file_kind::plain) return small_file_result::not_plain;
    out.size = static_cast<std::uint64_t>(before.st_size);
    if (out.size > max_bytes) return small_file_result::too_large;
    // The size is a hint only: /proc's files say 0, and a file may grow.
    // One byte more than allowed tells a file that is too large.
    out.bytes.reserve(static_cast<std::size_t>(out.size));
    char chunk[4096];
    for (;;) {
        std::size_t want = max_bytes + 1 - out.bytes.size();
        ssize_t got = read(fd, chunk, want < sizeof chunk ? want : sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return small_file_result::read_failed;
        if (got == 0) break;
        if (!keep_read(out, chunk, static_cast<std::size_t>(got), max_bytes)) return small_file_result::too_large;
    }
    // A save under way: the file written on, or another put in its place.
    struct stat after, at_path;
    if (fstat(fd, &after) != 0 || stat(path.c_str(), &at_path) != 0 || !same_file(before, after) ||
        !same_file(before, at_path))
        return small_file_result::changed;
    return small_file_result::read;
}

}  // namespace

small_file_result read_small_file(const std::string& path, std::size_t max_bytes, small_file& out) {
    out = small_file();
    // What is no plain file by its path is not even opened: opening some
    // devices does something, and a socket does not open at all. The
    // descriptor's own check below is the one that counts.
    struct stat at_path;
    if (stat(path.c_str(), &at_path) == 0 && !S_ISREG(at_path.st_mode)) {
        out.kind = kind_of(at_path.st_mode);
        return small_file_result::not_plain;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return small_file_result::cannot_open;
    small_file_result result = read_open(fd, path, max_bytes, out);
    close(fd);
    return result;
}
