#include "keyboard.h"

#include "test_support.h"

namespace {

using events = std::vector<std::string>;

class key_injection : public program_test {};

TEST_F(key_injection, the_letters_keys_go_in_the_form_of_the_profiles_mode) {
    const struct {
        int use_extended;
        key_form form;
    } cases[] = {{1, key_form::navigation}, {0, key_form::keypad}, {7, key_form::navigation}};
    for (const auto& c : cases) {
        standin::sent.clear();
        test_profile().use_extended = c.use_extended;
        press(VK_PRIOR);
        unpress(VK_PRIOR);
        ASSERT_EQ(standin::sent.size(), 2u);
        for (const standin::key_sent& e : standin::sent) {
            EXPECT_STREQ(e.key->name, "PageUp");
            EXPECT_EQ(e.form, c.form) << c.use_extended;
        }
        EXPECT_TRUE(standin::sent[0].down);
        EXPECT_FALSE(standin::sent[1].down);
    }
}

TEST_F(key_injection, a_refused_event_prints_its_code_in_decimal_and_hex) {
    standin::send_result = 0;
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

const int L = 1, R = 2, U = 4, D = 8, F = 16, B = 32;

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

INSTANTIATE_TEST_SUITE_P(table, key_transition, testing::ValuesIn(transitions),
                         [](const testing::TestParamInfo<transition>& p) {
                             return letters(p.param.held) + "_to_" + letters(p.param.wanted);
                         });

TEST_F(key_injection, numpad_mode_sends_no_extended_flag_not_even_for_home) {
    test_profile().use_extended = 0;
    run.state = L | U | F;
    update_state(0);
    ASSERT_EQ(standin::sent.size(), 11u);
    for (const standin::key_sent& e : standin::sent) EXPECT_EQ(e.form, key_form::keypad) << e.key->name;
}

TEST_F(key_injection, a_key_down_and_its_key_up_differ_only_in_going_up) {
    run.state = F;
    update_state(0);
    const standin::key_sent& down = standin::sent[1];
    const standin::key_sent& up = standin::sent[2];
    EXPECT_EQ(down.key, up.key);
    EXPECT_EQ(down.form, up.form);
    EXPECT_TRUE(down.down);
    EXPECT_FALSE(up.down);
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
    EXPECT_EQ(c.out, "Error = 5 5\nLError = 5 5\nF\n" + eight_errors + " None\n");
    EXPECT_EQ(c.err, "-R\n-B\n");
    EXPECT_EQ(standin::sent.size(), 10u);
    EXPECT_EQ(run.state, 0);  // the new mask is taken all the same
}

}  // namespace
