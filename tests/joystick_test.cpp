#include "joystick.h"

#include "test_support.h"

namespace {

class discovery : public program_test {};

standin::device stick(UINT caps, UINT buttons, std::string name) {
    standin::device d;
    d.caps = caps;
    d.buttons = buttons;
    d.name = std::move(name);
    return d;
}

standin::device failing(MMRESULT code) {
    standin::device d;
    d.caps_result = code;
    return d;
}

std::vector<UINT> queried_ids() {
    std::vector<UINT> ids;
    for (const auto& call : standin::joy_calls)
        if (call.function == "joyGetDevCapsA") ids.push_back(call.id);
    return ids;
}

TEST_F(discovery, no_ids_means_no_query_and_the_not_found_message) {
    int result = -1;
    joyid = 5;
    captured c = capture([&] { result = prepare_joystick(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(joyid, -1);
    EXPECT_EQ(c.err, "Can't find joysticks with POV!\n\n");
    EXPECT_EQ(c.out, "");
    ASSERT_EQ(standin::joy_calls.size(), 1u);
    EXPECT_EQ(standin::joy_calls[0].function, "joyGetNumDevs");
}

TEST_F(discovery, failing_ids_are_passed_over_and_the_first_hat_wins) {
    standin::num_devs = 16;
    standin::devices = {failing(JOYERR_PARMS), failing(JOYERR_UNPLUGGED), stick(0x0F, 8, "Pedals"),
                        stick(0x1F, 12, "Stick"), stick(0x10, 20, "Second")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(joyid, 3);
    EXPECT_EQ(c.err, "15 16\n31 16\n");
    EXPECT_EQ(c.out, "Found joystick 3 Stick with 12 buttons and POV\n");
    EXPECT_EQ(queried_ids(), (std::vector<UINT>{0, 1, 2, 3}));
    for (const auto& call : standin::joy_calls) {
        if (call.function == "joyGetDevCapsA") {
            EXPECT_EQ(call.size, 404u);
        }
    }
}

TEST_F(discovery, no_device_with_a_hat) {
    standin::num_devs = 3;
    standin::devices = {stick(0x0F, 4, "A"), failing(JOYERR_PARMS), stick(0x2F, 4, "B")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(joyid, -1);
    EXPECT_EQ(c.err, "15 16\n47 16\nCan't find joysticks with POV!\n\n");
}

TEST_F(discovery, the_up_button_must_exist_on_the_first_hat) {
    const struct {
        int button_no;
        UINT buttons;
        int result;
        const char* err_tail;
    } cases[] = {
        {-1, 0, 1, ""}, {0, 0, 1, ""}, {12, 12, 1, ""}, {13, 12, 0, "Invalud number of up button 13"},
        {1, 0, 0, "Invalud number of up button 1"},
    };
    for (const auto& k : cases) {
        reset_program();
        button_no = k.button_no;
        standin::num_devs = 2;
        // The second device would have enough buttons; it is never looked at.
        standin::devices = {stick(JOYCAPS_HASPOV, k.buttons, "X"), stick(JOYCAPS_HASPOV, 64, "Y")};
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(); });
        EXPECT_EQ(result, k.result) << k.button_no;
        EXPECT_EQ(joyid, 0);
        EXPECT_EQ(c.err, std::string("16 16\n") + k.err_tail) << k.button_no;
        EXPECT_EQ(queried_ids(), std::vector<UINT>{0});
    }
}

TEST_F(discovery, a_full_name_field_is_printed_without_running_past_it) {
    standin::num_devs = 1;
    standin::devices = {stick(JOYCAPS_HASPOV, 4, std::string(32, 'N'))};
    captured c = capture([] { prepare_joystick(); });
    EXPECT_EQ(c.out, "Found joystick 0 " + std::string(32, 'N') + " with 4 buttons and POV\n");
    reset_program();
    standin::num_devs = 1;
    standin::devices = {stick(JOYCAPS_HASPOV, 4, std::string("Short\0Hidden", 12))};
    c = capture([] { prepare_joystick(); });
    EXPECT_EQ(c.out, "Found joystick 0 Short with 4 buttons and POV\n");
}

class polling : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        joyid = 2;
    }
    // One reading; returns the pair and what the trace wrote.
    captured read(DWORD pov, UINT buttons, DWORD& hat, int& but) {
        standin::pov = pov;
        standin::button_word = buttons;
        hat = 0;
        but = 0;
        return capture([&] { getstatus(hat, but); });
    }
};

TEST_F(polling, makes_the_two_queries_for_the_chosen_id) {
    DWORD hat;
    int but;
    read(9000, 0, hat, but);
    ASSERT_EQ(standin::joy_calls.size(), 2u);
    EXPECT_EQ(standin::joy_calls[0].function, "joyGetPosEx");
    EXPECT_EQ(standin::joy_calls[0].id, 2u);
    EXPECT_EQ(standin::joy_calls[0].size, 52u);
    EXPECT_EQ(standin::joy_calls[0].flags, JOY_RETURNPOV | JOY_RETURNPOVCTS);
    EXPECT_EQ(standin::joy_calls[1].function, "joyGetPos");
    EXPECT_EQ(standin::joy_calls[1].id, 2u);
    EXPECT_EQ(hat, 9000u);
    EXPECT_EQ(but, 0);
}

TEST_F(polling, the_up_button_is_its_bit_of_the_button_word) {
    const struct {
        int button_no;
        UINT word;
        int but;
    } cases[] = {
        {3, 0x4, 1}, {3, 0x3, 0}, {3, 0xFFFFFFFB, 0}, {1, 0x1, 1}, {32, 0x80000000, 1},
        {33, 0xFFFFFFFF, 0}, {0, 0xFFFFFFFF, 0}, {-1, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        button_no = c.button_no;
        DWORD hat;
        int but = -1;
        read(65535, c.word, hat, but);
        EXPECT_EQ(but, c.but) << c.button_no << " " << c.word;
    }
}

TEST_F(polling, a_failed_query_reads_as_a_centred_hat_and_a_released_button) {
    button_no = 1;
    standin::pos_ex_result = JOYERR_UNPLUGGED;
    standin::pos_result = JOYERR_UNPLUGGED;
    DWORD hat;
    int but;
    read(0, 1, hat, but);
    EXPECT_EQ(hat, 65535u);
    EXPECT_EQ(but, 0);
    // Each query counts on its own: a good hat with a failed button query.
    standin::pos_ex_result = JOYERR_NOERROR;
    read(4500, 1, hat, but);
    EXPECT_EQ(hat, 4500u);
    EXPECT_EQ(but, 0);
}

TEST_F(polling, trace_off_writes_nothing_and_keeps_the_previous_pair) {
    button_no = 1;
    DWORD hat;
    int but;
    EXPECT_EQ(read(0, 1, hat, but).err, "");
    EXPECT_EQ(read(4500, 0, hat, but).err, "");
    EXPECT_EQ(prev_hat, 65535u);
    EXPECT_EQ(prev_but, 0);
}

TEST_F(polling, trace_lines_follow_every_change_of_the_pair) {
    print_log = 1;
    button_no = 1;
    const struct {
        DWORD pov;
        UINT buttons;
        const char* line;
    } steps[] = {
        {65535, 0, ""},  // the first call of a centred, released stick writes nothing
        {0, 0, "Dir    0   \n"},
        {0, 0, ""},
        {4500, 1, "Dir   45 up\n"},
        {4510, 1, "Dir   45 up\n"},  // same degrees, new reading
        {31500, 1, "Dir  315 up\n"},
        {65535, 1, "Dir  off up\n"},
        {65535, 1, ""},
        {65535, 0, "Dir  off   \n"},
        {36000, 0, "Dir  360   \n"},
        {4294967295u, 0, "Dir 42949672   \n"},
    };
    for (const auto& s : steps) {
        DWORD hat;
        int but;
        captured c = read(s.pov, s.buttons, hat, but);
        EXPECT_EQ(c.err, s.line) << s.pov;
        EXPECT_EQ(c.out, "");
    }
    EXPECT_EQ(prev_hat, 4294967295u);
    EXPECT_EQ(prev_but, 0);
}

TEST_F(polling, the_trace_leaves_the_stream_format_as_it_was) {
    print_log = 1;
    DWORD hat;
    int but;
    read(9000, 0, hat, but);
    EXPECT_EQ(std::cerr.width(), 0);
    EXPECT_EQ(std::cerr.fill(), ' ');
}

}  // namespace
