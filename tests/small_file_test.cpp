// A profile's path that names no plain file, or too large a one: real
// files, named pipes, sockets and devices in a scratch folder, read as a
// profile is read. Nothing of them is read, nothing waits, and the message
// says what the file is.
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "profile/profile.h"
#include "test_support.h"

namespace {

class small_files : public scratch_folder_test {};

// An ASSERT_ that fails leaves only the function it stands in, which must return void. After a
// failed helper the test's loop therefore goes on, and the checks on that file fail too.
void make_fifo(const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }
void make_folder(const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }
void make_socket(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed as a whole, and the copy below stops one byte short of the array, so the path stays
    // terminated even if the name were too long for it.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The name that bind made stays in the folder after the close, so a socket nobody listens on
    // is left there for the test.
    close(fd);
}
// symlink does not look at `to`. A relative one such as "fifo" is resolved from the folder the
// link is in, so target and link have to be made side by side.
void make_link(const std::string& to, const std::string& name) { ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0); }
// A file of `size` bytes that takes no room on the disk.
void make_sparse(const std::string& name, off_t size) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}
// A file of `size` bytes of comment lines: a good profile of any size.
void make_comments(const std::string& name, std::size_t size) {
    std::string text(size, '#');
    // Lines are 99 '#' and a newline. With 1048576 bytes the last newline is at index 1048499, and
    // 76 '#' follow without one, so the size comes out exact whatever it is.
    for (std::size_t i = 99; i < size; i += 100) text[i] = '\n';
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before anything reads it; binary mode keeps the byte count as asked.
    std::ofstream(name, std::ios::binary) << text;
}

TEST_F(small_files, what_is_no_plain_file_or_too_large_is_not_read_and_named) {
    const std::string not_plain = " is not read: a profile is a plain file, and this is ";
    const std::string too_large = " is not read: a profile holds at most 1 MiB (1048576 bytes), and this holds ";
    const struct {
        const char* name;
        void (*make)(const std::string& name);
        // What read_small_file returns; `reading` is what read_profile_file makes of the same
        // file. Both not_plain and too_large become refused, while cannot_open becomes unreadable.
        small_file_result result;
        file_kind kind;
        file_reading reading;
        // Compared for refused files alone, so the good and the missing file leave it empty.
        std::string message;  // after the name
    } cases[] = {
        {"fifo.ini", [](const std::string& n) { make_fifo(n); }, small_file_result::not_plain,
         file_kind::named_pipe, file_reading::refused, not_plain + "a named pipe (FIFO)"},
        {"link-to-fifo.ini", [](const std::string& n) { make_fifo("fifo"); make_link("fifo", n); },
         small_file_result::not_plain, file_kind::named_pipe, file_reading::refused, not_plain + "a named pipe (FIFO)"},
        {"folder.ini", [](const std::string& n) { make_folder(n); }, small_file_result::not_plain, file_kind::folder,
         file_reading::refused, not_plain + "a folder"},
        {"socket.ini", [](const std::string& n) { make_socket(n); }, small_file_result::not_plain, file_kind::socket,
         file_reading::refused, not_plain + "a socket"},
        {"zero.ini", [](const std::string& n) { make_link("/dev/zero", n); }, small_file_result::not_plain,
         file_kind::device, file_reading::refused, not_plain + "a device"},
        {"null.ini", [](const std::string& n) { make_link("/dev/null", n); }, small_file_result::not_plain,
         file_kind::device, file_reading::refused, not_plain + "a device"},
        {"sparse.ini", [](const std::string& n) { make_sparse(n, 1073741824); }, small_file_result::too_large,
         file_kind::plain, file_reading::refused, too_large + "1073741824 bytes"},
        {"one-byte-more.ini", [](const std::string& n) { make_comments(n, 1048577); }, small_file_result::too_large,
         file_kind::plain, file_reading::refused, too_large + "1048577 bytes"},
        {"one-mib.ini", [](const std::string& n) { make_comments(n, 1048576); }, small_file_result::read,
         file_kind::plain, file_reading::good, ""},
        {"missing.ini", [](const std::string&) {}, small_file_result::cannot_open, file_kind::plain,
         file_reading::unreadable, ""},
    };
    for (const auto& c : cases) {
        c.make(c.name);
        small_file file;
        // Nobody writes to the pipes, so an ordinary blocking open would hang the test here
        // instead of failing it, and reading /dev/zero to its end would never finish. The limit
        // itself is still allowed: 1048576 bytes are read, 1048577 are too large.
        EXPECT_EQ(read_small_file(c.name, max_profile_bytes, file), c.result) << c.name;
        // The kind is plain for missing.ini too, so it does not tell by itself that a file was
        // there; the result has to be looked at first.
        EXPECT_EQ(file.kind, c.kind) << c.name;
        if (c.result != small_file_result::read) {
            EXPECT_EQ(file.bytes, "") << c.name;
        }

        profile_settings settings;
        std::string text, error;
        // Starts at a value that no check expects, so the 0 found after a refusal was written by
        // the call.
        int line = -1;
        file_stamp stamp;
        EXPECT_EQ(read_profile_file(c.name, settings, text, error, line, &stamp), c.reading) << c.name;
        EXPECT_EQ(stamp.kind, c.kind) << c.name;
        if (c.reading == file_reading::refused) {
            EXPECT_EQ(error, c.name + c.message);
            EXPECT_EQ(text, "") << c.name;
            EXPECT_EQ(line, 0) << c.name;
        }
    }
}

TEST_F(small_files, a_file_of_proc_that_says_it_is_empty_is_read_to_its_end) {
    // /proc's files are plain files of size 0 that hold text all the same.
    small_file file;
    ASSERT_EQ(read_small_file("/proc/self/status", max_profile_bytes, file), small_file_result::read);
    // `size` is what the system reports, not the length of `bytes`. A reader that stopped at the
    // reported size would return nothing here, so the limit has to be applied to the bytes as they
    // come in as well.
    EXPECT_EQ(file.size, 0u);
    EXPECT_EQ(file.bytes.compare(0, 5, "Name:"), 0);
}

}  // namespace
