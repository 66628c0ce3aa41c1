// Profiles at the edges of what a hand-written text file can be: a line of
// 100 MB, NUL bytes, bytes that are no UTF-8, CRs without LFs, and files
// that open but cannot be read.
#include "profile/profile.h"

#include <sstream>
#include <string>

#include "app/main.h"
#include "test_support.h"

namespace {

// A stream buffer that hands out head, then count copies of fill, then
// tail, a chunk at a time, so that a test can feed a huge line without
// holding it in memory twice.
class repeated_text : public std::streambuf {
public:
    repeated_text(std::string head, char fill, std::size_t count, std::string tail)
        : head_(std::move(head)), tail_(std::move(tail)), fill_(fill), count_(count) {}

protected:
    int_type underflow() override {
        if (part_ == 0) {
            part_ = 1;
            if (!head_.empty()) return hand_out(&head_[0], head_.size());
        }
        if (part_ == 1) {
            if (count_ > 0) {
                std::size_t n = count_ < sizeof chunk_ ? count_ : sizeof chunk_;
                count_ -= n;
                for (std::size_t i = 0; i < n; ++i) chunk_[i] = fill_;
                return hand_out(chunk_, n);
            }
            part_ = 2;
            if (!tail_.empty()) return hand_out(&tail_[0], tail_.size());
        }
        return traits_type::eof();
    }

private:
    int_type hand_out(char* p, std::size_t n) {
        setg(p, p, p + n);
        return traits_type::to_int_type(*p);
    }

    std::string head_, tail_;
    char fill_;
    std::size_t count_;
    int part_ = 0;
    char chunk_[1 << 16];
};

// The reader writes only through std::cerr; a string buffer in its place
// would hold even a message that quoted a 100 MB line whole.
struct reading {
    int result;
    std::string err;
};

reading read_stream(std::istream& in) {
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    int result = load_test_profile(in);
    std::cerr.rdbuf(old);
    return {result, err.str()};
}

reading read_text(const std::string& text) {
    std::istringstream in(text);
    return read_stream(in);
}

// A short description of a message too long to print whole.
std::string describe(const std::string& s) {
    std::string head = s.substr(0, 40);
    return std::to_string(s.size()) + " bytes, starting \"" + head + "\", ending with byte " +
           std::to_string(s.empty() ? -1 : static_cast<unsigned char>(s.back()));
}

class profile_edge : public program_test {};

const std::size_t hundred_mb = 100u * 1000u * 1000u;

struct long_line_case {
    const char* name;
    std::string head;
    char fill;
    std::string tail;
    int result;
    std::string message;  // quoting the line's first 80 characters, and "..." for the rest
};

const long_line_case long_line_cases[] = {
    {"value_of_one_letter", "fwd ", 'F', "\n", 1, ""},
    {"comment_then_an_entry", "#", 'x', "\nfwd F\n", 1, ""},
    {"key", "", 'k', " F\n", 0, "Invalid key " + std::string(80, 'k') + "...\n"},
    {"entry_without_value", "\t", 'x', "", 0, "Invalid Entry \t" + std::string(79, 'x') + "...\n"},
};

// Test names carry the case's name, not its bytes.
void PrintTo(const long_line_case& c, std::ostream* os) { *os << c.name; }

class long_line : public profile_edge, public testing::WithParamInterface<long_line_case> {};

TEST_P(long_line, of_100_mb_is_read_whole_and_quoted_short) {
    const long_line_case& c = GetParam();
    repeated_text text(c.head, c.fill, hundred_mb, c.tail);
    std::istream in(&text);
    reading r = read_stream(in);
    EXPECT_EQ(r.result, c.result);
    if (c.result == 1) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test_profile().profile[0][0], 16);
    } else {
        EXPECT_TRUE(r.err == c.message) << "message of " << describe(r.err) << ", wanted " << describe(c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(profile, long_line, testing::ValuesIn(long_line_cases),
                         [](const testing::TestParamInfo<long_line_case>& p) { return p.param.name; });

// Odd bytes: what each profile gives, and the mask that "fwd" then holds in
// the accepted ones.
struct bytes_case {
    const char* name;
    std::string text;
    int result;
    std::string message;
    int fwd_mask;
};

std::string bytes(const char* s, std::size_t n) { return std::string(s, n); }

const bytes_case nul_cases[] = {
    {"whole_file", bytes("\0", 1), 0, bytes("Invalid Entry \0\n", 16), 0},
    {"before_the_key", bytes("\0fwd F\n", 7), 0, bytes("Invalid key \0fwd\n", 17), 0},
    {"inside_the_key", bytes("fw\0d F\n", 7), 0, bytes("Invalid key fw\0d\n", 17), 0},
    {"is_no_white_space", bytes("fwd\0F\n", 6), 0, bytes("Invalid Entry fwd\0F\n", 20), 0},
    {"after_a_setting_value", bytes("mode normal\0\n", 13), 0,
     bytes("Invalid value normal\0 of a key mode\n", 36), 0},
    {"after_the_last_line_end", bytes("fwd F\n\0", 7), 0, bytes("Invalid Entry \0\n", 16), 16},
    {"in_a_comment", bytes("#\0\0\nfwd F\n", 10), 1, "", 16},
    {"in_an_ignored_token", bytes("fwd F \0\0\n", 9), 1, "", 16},
};

const bytes_case utf8_cases[] = {
    {"lone_continuation_byte", "fwd \x80\n", 0, "Invalid position for fwd=\x80\n", 0},
    {"utf16_byte_order_mark", "\xFF\xFEmode normal\n", 0, "Invalid key \xFF\xFEmode\n", 0},
    {"byte_ff_is_no_end_of_file", "fwd F\n\xFF\nbck B\n", 0, "Invalid Entry \xFF\n", 16},
    {"overlong_encoding", "a0\xC0\xAF F\n", 0, "Invalid key a0\xC0\xAF\n", 0},
    {"truncated_at_the_end", "fwd F\nbck \xE2\x82", 0, "Invalid position for bck=\xE2\n", 16},
    {"nbsp_is_no_white_space", "fwd\xC2\xA0" "F\n", 0, "Invalid Entry fwd\xC2\xA0" "F\n", 0},
    {"nel_is_no_white_space", "fwd\x85" "F\n", 0, "Invalid Entry fwd\x85" "F\n", 0},
    {"in_a_comment_and_an_ignored_token", "#\xFF\xFE\x80\nfwd F \xC0\xC1\xF5\n", 1, "", 16},
};

// Without an LF a file of CRs is one line of white space. (Opened as text on
// Windows, a CR before an LF never reaches the reader; here it does.)
const bytes_case cr_cases[] = {
    {"one", "\r", 0, "Invalid Entry \r\n", 0},
    {"many", "\r\r\r\r\r\r\r\r", 0, "Invalid Entry \r\r\r\r\r\r\r\r\n", 0},
    {"after_a_good_line", "fwd F\n\r\r", 0, "Invalid Entry \r\r\n", 16},
};

void PrintTo(const bytes_case& c, std::ostream* os) { *os << c.name; }

class odd_bytes : public profile_edge, public testing::WithParamInterface<bytes_case> {};

TEST_P(odd_bytes, are_taken_one_by_one) {
    const bytes_case& c = GetParam();
    reading r = read_text(c.text);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(test_profile().profile[0][0], c.fwd_mask);
}

auto case_name = [](const testing::TestParamInfo<bytes_case>& p) { return p.param.name; };
INSTANTIATE_TEST_SUITE_P(nul, odd_bytes, testing::ValuesIn(nul_cases), case_name);
INSTANTIATE_TEST_SUITE_P(invalid_utf8, odd_bytes, testing::ValuesIn(utf8_cases), case_name);
INSTANTIATE_TEST_SUITE_P(crs_alone, odd_bytes, testing::ValuesIn(cr_cases), case_name);

// A file that opens but cannot be read. Tests run as root, where no mode
// bits stop a read; /proc/self/mem opens for anyone and fails at its first
// read (nothing is mapped at address 0).
TEST_F(profile_edge, a_file_that_cannot_be_read_stops_start_up) {
    standin::state.num_devs = 1;
    standin::device d;
    d.caps = JOYCAPS_HASPOV;
    standin::state.devices = {d};
    std::string program = "hatkeys", path = "/proc/self/mem";
    char* argv[] = {&program[0], &path[0], nullptr};
    int result = -1;
    captured c = capture([&] { result = start_up(2, argv); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c.err, "Failed to read the profile\n");
    EXPECT_EQ(c.out, "");
    EXPECT_TRUE(standin::state.joy_calls.empty());
    EXPECT_EQ(standin::state.send_call_count, 0u);
}

}  // namespace
