/*
 * Checks which key events keyboard code sends and what it prints, by reading back the records kept
 * in standin. Direct calls to send_key, press and unpress pin the fields of a single record, while
 * a table of held and wanted masks pins the whole sequence update_state sends for a change. A test
 * first sets the profile, run.state and the results standin should give, then makes the call, then
 * compares. These are shared globals, so they must be set before the call under test.
 */
#include "keyboard.h"

#include "test_support.h"

namespace {

using events = std::vector<std::string>;

class key_injection : public program_test {};

// The flags add up: 8 for a scan code, 1 for extended, 2 for key up, so an extended release is 8 +
// 1 + 2 = 0x0B. The last two rows show that 2, -1 and 7 count as on just as 1 does.
TEST_F(key_injection, builds_one_scan_code_record_per_event) {
    standin::extra_info = 0x1234;
    const struct {
        int use_extended;
        int press;
        DWORD flags;
    } cases[] = {
        {1, 1, 0x0009}, {1, 0, 0x000B}, {0, 1, 0x0008}, {0, 0, 0x000A}, {1, 2, 0x0009}, {7, -1, 0x0009},
    };
    for (const auto& c : cases) {
        standin::sent.clear();
        test_profile().use_extended = c.use_extended;
        send_key(c.press, VK_PRIOR);
        ASSERT_EQ(standin::sent.size(), 1u);
        const INPUT& in = standin::sent[0];
        EXPECT_EQ(in.type, INPUT_KEYBOARD);
        EXPECT_EQ(in.ki.wVk, 0);
        EXPECT_EQ(in.ki.wScan, 0x49);
        EXPECT_EQ(in.ki.dwFlags, c.flags) << c.use_extended << " " << c.press;
        EXPECT_EQ(in.ki.time, 0u);
        EXPECT_EQ(in.ki.dwExtraInfo, 0x1234u);
    }
    // Unlike sent, these two lists are not cleared in the loop, so they show six calls of one
    // record each.
    EXPECT_EQ(standin::send_counts, std::vector<UINT>(6, 1));
    EXPECT_EQ(standin::sent_sizes, std::vector<int>(6, static_cast<int>(sizeof(INPUT))));
}

TEST_F(key_injection, a_key_without_scan_code_goes_out_silently) {
    captured c = capture([] { press(0x41); });
    ASSERT_EQ(standin::sent.size(), 1u);
    EXPECT_EQ(standin::sent[0].ki.wScan, 0);
    EXPECT_EQ(c.out + c.err, "");
}

TEST_F(key_injection, a_refused_event_prints_its_code_in_decimal_and_hex) {
    standin::send_result = 0;
    // 26 is 1a in hex. The message goes to stdout although this test does not turn the trace on.
    standin::last_error = 26;
    captured c = capture([] { unpress(VK_LEFT); });
    EXPECT_EQ(c.out, "Error = 26 1a\n");
    EXPECT_EQ(c.err, "");
}

// Rows of the transition table: held and wanted masks, the key events in
// order, and both trace streams.
struct transition {
    int held;
    int wanted;
    events sent;
    const char* out;
    const char* err;
};

// Bit i belongs to cdir[i], and opposites sit side by side: 1 and 2, 4 and 8, 16 and 32.
const int L = 1, R = 2, U = 4, D = 8, F = 16, B = 32;

// Releases come first, then presses, then a tap of the opposite of a dropped direction unless that
// axis is wanted, then Home if nothing is wanted. From F | L to F, both go up, F goes down again
// and R is tapped; from L to R there is no tap.
const transition transitions[] = {
    {0, F, {"down F"}, "F\n", ""},
    {F, 0, {"up F", "down B", "up B", "down Home", "up Home"}, " None\n", "-B\n"},
    {U, 0, {"up U", "down D", "up D", "down Home", "up Home"}, " None\n", "-D\n"},
    {R, 0, {"up R", "down L", "up L", "down Home", "up Home"}, " None\n", "-L\n"},
    {L, R, {"up L", "down R"}, "R\n", ""},
    {F | L, F | R, {"up L", "up F", "down R", "down F"}, "RF\n", ""},
    {F | L, F, {"up L", "up F", "down F", "down R", "up R"}, "F\n", "-R\n"},
    {F | U, L, {"up U", "up F", "down L", "down D", "up D", "down B", "up B"}, "L\n", "-D\n-B\n"},
    {L | U | F, 0,
     {"up L", "up U", "up F", "down R", "up R", "down D", "up D", "down B", "up B", "down Home", "up Home"},
     " None\n", "-R\n-D\n-B\n"},
    {B, F | L, {"up B", "down L", "down F"}, "LF\n", ""},
    {F, F, {}, "", ""},
    {0, 0, {}, "", ""},
    // Not made by the tables: both members held, the first is tapped.
    {L | R, 0, {"up L", "up R", "down L", "up L", "down Home", "up Home"}, " None\n", "-L\n"},
};

std::string letters(int mask) {
    std::string s;
    for (int i = 0; i < total_directions; ++i)
        if (mask & (1 << i)) s += cdir[i];
    return s.empty() ? "none" : s;
}

void PrintTo(const transition& t, std::ostream* os) { *os << letters(t.held) << " to " << letters(t.wanted); }

class key_transition : public program_test, public testing::WithParamInterface<transition> {};

TEST_P(key_transition, sends_the_events_in_order_with_its_trace) {
    const transition& t = GetParam();
    // Setting the mask directly sends nothing, so the recorded events belong to the transition
    // alone.
    run.state = t.held;
    test_profile().print_log = 1;
    captured c = capture([&] { update_state(t.wanted); });
    EXPECT_EQ(sent_events(), t.sent);
    EXPECT_EQ(c.out, t.out);
    EXPECT_EQ(c.err, t.err);
    EXPECT_EQ(run.state, t.wanted);
}

TEST_P(key_transition, writes_nothing_with_the_trace_off) {
    const transition& t = GetParam();
    run.state = t.held;
    captured c = capture([&] { update_state(t.wanted); });
    EXPECT_EQ(sent_events(), t.sent);
    EXPECT_EQ(c.out + c.err, "");
}

// Test names must be unique, so a held and wanted pair may appear in the table only once.
INSTANTIATE_TEST_SUITE_P(table, key_transition, testing::ValuesIn(transitions),
                         [](const testing::TestParamInfo<transition>& p) {
                             return letters(p.param.held) + "_to_" + letters(p.param.wanted);
                         });

TEST_F(key_injection, numpad_mode_sends_no_extended_flag_not_even_for_home) {
    test_profile().use_extended = 0;
    run.state = L | U | F;
    update_state(0);
    // Three releases, three taps of two events and the Home tap make 3 + 6 + 2 = 11.
    ASSERT_EQ(standin::sent.size(), 11u);
    for (const INPUT& in : standin::sent) EXPECT_EQ(in.ki.dwFlags & KEYEVENTF_EXTENDEDKEY, 0u);
}

TEST_F(key_injection, a_key_down_and_its_key_up_differ_only_in_the_up_flag) {
    run.state = F;
    update_state(0);
    // Event 0 is the release of F; events 1 and 2 are the tap of B.
    const INPUT& down = standin::sent[1];
    const INPUT& up = standin::sent[2];
    EXPECT_EQ(down.ki.wScan, up.ki.wScan);
    EXPECT_EQ(down.ki.dwFlags | KEYEVENTF_KEYUP, up.ki.dwFlags);
    EXPECT_EQ(down.ki.dwFlags & KEYEVENTF_KEYUP, 0u);
}

TEST_F(key_injection, refused_events_each_print_in_order_among_the_trace) {
    standin::send_result = 0;
    standin::last_error = 5;
    test_profile().print_log = 1;
    captured c = capture([] {
        update_state(L | F);
        update_state(0);
    });
    std::string eight_errors;
    for (int i = 0; i < 8; ++i) eight_errors += "Error = 5 5\n";
    // A letter is printed after its key event, so the error comes before it. The second call sends
    // two releases, two taps and Home, which gives the eight errors.
    EXPECT_EQ(c.out, "Error = 5 5\nLError = 5 5\nF\n" + eight_errors + " None\n");
    EXPECT_EQ(c.err, "-R\n-B\n");
    EXPECT_EQ(standin::sent.size(), 10u);
    EXPECT_EQ(run.state, 0);  // the new mask is taken all the same
}

}  // namespace
