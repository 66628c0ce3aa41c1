/*
 * Drives the finding, reading, losing and finding again of sticks through a simulated joystick
 * service. prepare_joystick picks a stick by its rule and checks the hat and up button asked of
 * it; getstatus reads the hat and button, times the failures and searches for a lost stick;
 * wait_for_joystick runs between passes and chooses the longest wait. standin::state holds the
 * devices, the clock and the wakes to come, and records the calls, so the cases compare exact
 * calls as well as messages. Tables call reset_program for each row and set everything up again
 * after it. The last cases run the loop with an up button on a second stick.
 */
#include "run/joystick.h"

#include <sstream>

#include "app/watch.h"
#include "run/pass_wait.h"
#include "profile/joystick_rule.h"
#include "test_support.h"
#include "profile/stick_rules.h"

namespace {

class discovery : public program_test {};

// An id whose capabilities query answers with the given error. It still takes a place in the
// device list, so the devices after it keep their ids.
standin::device failing(MMRESULT code) {
    standin::device d;
    d.caps_result = code;
    return d;
}

// The ids asked for their capabilities, in the order of asking. Its last entry shows where a
// search stopped.
std::vector<UINT> queried_ids() {
    std::vector<UINT> ids;
    for (const auto& call : standin::state.joy_calls)
        if (call.function == "joyGetDevCapsA") ids.push_back(call.id);
    return ids;
}

TEST_F(discovery, no_ids_means_no_query_and_the_not_found_message) {
    int result = -1;
    // Any value but -1, so that the check below shows prepare_joystick writing the id when it
    // finds nothing.
    run.sticks[0].joyid = 5;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.sticks[0].joyid, -1);
    EXPECT_EQ(c.err, "Can't find joysticks with POV!\n\n");
    EXPECT_EQ(c.out, "");
    ASSERT_EQ(standin::state.joy_calls.size(), 1u);
    EXPECT_EQ(standin::state.joy_calls[0].function, "joyGetNumDevs");
}

TEST_F(discovery, failing_ids_are_passed_over_and_the_first_hat_wins) {
    standin::state.num_devs = 16;
    // The places in this list are the ids: two that fail, pedals without a hat, then two sticks
    // with one, of which the lower id must win.
    standin::state.devices = {failing(JOYERR_PARMS), failing(JOYERR_UNPLUGGED), stick(0x0F, 8, "Pedals"),
                        stick(0x1F, 12, "Stick"), stick(0x10, 20, "Second")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run.sticks[0].joyid, 3);
    // Each id that answers writes its capability bits and the POV flag, 16. 15 & 16 is 0, so the
    // pedals have no hat; 31 & 16 is 16, so the stick has one. The two failing ids write nothing.
    EXPECT_EQ(c.err, "15 16\n31 16\n");
    EXPECT_EQ(c.out, "Found joystick 3 Stick with 12 buttons and POV\n");
    // The search ends at the stick it takes: id 4 has a hat too and is not asked.
    EXPECT_EQ(queried_ids(), (std::vector<UINT>{0, 1, 2, 3}));
    for (const auto& call : standin::state.joy_calls) {
        if (call.function == "joyGetDevCapsA") {
            // The query is given the size of the caller's record. JOYCAPSA has 4 bytes of ids, 32
            // of name, 19 * 4 = 76 of numbers, 32 of registry key and 260 of driver name: 404 in
            // all.
            EXPECT_EQ(call.size, 404u);
        }
    }
}

TEST_F(discovery, start_up_takes_the_first_hat_without_reading_it) {
    standin::state.num_devs = 16;
    standin::state.devices = {stick(0x1F, 4, "Stick")};
    // A reading would fail, yet the start takes the stick on its capabilities alone. The search
    // for a lost stick is stricter and wants a reading as well, as the reconnect cases show.
    standin::state.devices[0].read_result = JOYERR_UNPLUGGED;
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 4 buttons and POV\n");
    std::vector<std::string> functions;
    for (const auto& call : standin::state.joy_calls) functions.push_back(call.function);
    EXPECT_EQ(functions, (std::vector<std::string>{"joyGetNumDevs", "joyGetDevCapsA"}));
}

TEST_F(discovery, no_device_with_a_hat) {
    standin::state.num_devs = 3;
    // 0x2F is 47, or 32 + 15: more bits than the first device, but still not the 16 of the POV
    // flag.
    standin::state.devices = {stick(0x0F, 4, "A"), failing(JOYERR_PARMS), stick(0x2F, 4, "B")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.sticks[0].joyid, -1);
    EXPECT_EQ(c.err, "15 16\n47 16\nCan't find joysticks with POV!\n\n");
}

// A number of 0 or less asks for no up button and passes with a stick of no buttons at all.
// Otherwise the stick's count is the limit: 12 of 12 passes and 13 of 12 is refused.
TEST_F(discovery, the_up_button_must_exist_on_the_first_hat) {
    const struct {
        int button_no;
        UINT buttons;
        int result;
        const char* err_tail;
    } cases[] = {
        {-1, 0, 1, ""}, {0, 0, 1, ""}, {12, 12, 1, ""}, {13, 12, 0,
         "Invalud number of up button 13\nJoystick 0 X has 12 buttons: the up button of the first hat is one of 1 to 12 (--watch shows their numbers)\n"},
        {1, 0, 0, "Invalud number of up button 1\nJoystick 0 X has no buttons: the first hat can have no up button\n"},
    };
    for (const auto& k : cases) {
        reset_program();
        test_profile().button_no = k.button_no;
        standin::state.num_devs = 2;
        // The second device would have enough buttons; it is never looked at.
        standin::state.devices = {stick(JOYCAPS_HASPOV, k.buttons, "X"), stick(JOYCAPS_HASPOV, 64, "Y")};
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(run); });
        EXPECT_EQ(result, k.result) << k.button_no;
        // The id stays set even when the button is refused, because the stick is chosen before its
        // buttons are checked.
        EXPECT_EQ(run.sticks[0].joyid, 0);
        EXPECT_EQ(c.err, std::string("16 16\n") + k.err_tail) << k.button_no;
        EXPECT_EQ(queried_ids(), std::vector<UINT>{0});
    }
}

TEST_F(discovery, a_full_name_field_is_printed_without_running_past_it) {
    standin::state.num_devs = 1;
    // 32 characters fill the name field and leave no room for a NUL, so the print has to stop at
    // the field's end.
    standin::state.devices = {stick(JOYCAPS_HASPOV, 4, std::string(32, 'N'))};
    captured c = capture([] { prepare_joystick(run); });
    EXPECT_EQ(c.out, "Found joystick 0 " + std::string(32, 'N') + " with 4 buttons and POV\n");
    reset_program();
    standin::state.num_devs = 1;
    // The length 5 + 1 + 6 = 12 carries the bytes after the NUL into the name; the message must
    // still end at the NUL.
    standin::state.devices = {stick(JOYCAPS_HASPOV, 4, std::string("Short\0Hidden", 12))};
    c = capture([] { prepare_joystick(run); });
    EXPECT_EQ(c.out, "Found joystick 0 Short with 4 buttons and POV\n");
}

TEST_F(discovery, the_profile_chooses_the_joystick) {
    // A throttle with a hat before the stick, two sticks of one kind, and a
    // stick that lost its hat report.
    auto with_ids = [](standin::device d, WORD mid, WORD pid) {
        d.mid = mid;
        d.pid = pid;
        return d;
    };
    standin::device throttle = with_ids(stick(0x10, 14, "Throttle"), 0x044F, 0x0404);
    standin::device left = with_ids(stick(0x1F, 16, "T.16000M"), 0x044F, 0xB10A);
    // A copy, so both sticks have the same USB ids and name. Only the count, the other name, the
    // path or the id can tell them apart.
    standin::device right = left;
    right.other_name = "Right stick (registry)";
    right.path = "/dev/input/event9";
    standin::device no_hat = with_ids(stick(0x0F, 16, "T.16000M"), 0x044F, 0xB10A);
    // A count goes over the sticks that match and have a hat. For "044f:b10a#2" id 2 matches but
    // has no hat, so id 3 is the first and id 4 the second. For "#2" the throttle at id 1 is the
    // first and id 3 the second. The capability lines begin at id 1, since id 0 fails its query.
    const struct {
        const char* choice;
        int id;
        const char* err;  // the capability lines, up to the chosen id
    } cases[] = {
        {"", 1, "16 16\n"},
        {"3", 3, "16 16\n15 16\n31 16\n"},
        {"044F:B10A", 3, "16 16\n15 16\n31 16\n"},
        {"044f:b10a#2", 4, "16 16\n15 16\n31 16\n31 16\n"},
        {"t.16000m#2", 4, "16 16\n15 16\n31 16\n31 16\n"},
        {"right stick", 4, "16 16\n15 16\n31 16\n31 16\n"},
        {"/dev/input/event9", 4, "16 16\n15 16\n31 16\n31 16\n"},
        {"#2", 3, "16 16\n15 16\n31 16\n"},
        {"thrott", 1, "16 16\n"},
    };
    for (const auto& k : cases) {
        reset_program();
        set_stick_rule(run.sticks[0], k.choice);
        standin::state.num_devs = 16;
        // The ids by place: 0 fails, 1 is the throttle, 2 the stick without a hat, 3 the left and
        // 4 the right stick.
        standin::state.devices = {failing(JOYERR_PARMS), throttle, no_hat, left, right};
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(run); });
        EXPECT_EQ(result, 1) << k.choice;
        EXPECT_EQ(run.sticks[0].joyid, k.id) << k.choice;
        EXPECT_EQ(c.err, k.err) << k.choice;
        const standin::device& d = standin::state.devices[k.id];
        EXPECT_EQ(c.out, "Found joystick " + std::to_string(k.id) + " " + d.name + " with " +
                             std::to_string(d.buttons) + " buttons and POV\n")
            << k.choice;
        // The chosen id is the last one asked, so a match ends the search even when later ids
        // would match too.
        EXPECT_EQ(queried_ids().back(), static_cast<UINT>(k.id)) << k.choice;
    }
}

TEST_F(discovery, a_choice_that_matches_nothing_with_a_hat) {
    // Each fails in its own way: "2" has no hat, "5" is past the three ids, "044F:B10A#2" finds
    // one such stick where it needs two, and "#3" finds two hats where it needs three. The name
    // and the path fit no device.
    const char* choices[] = {"2", "5", "Warthog", "044F:B10A#2", "#3", "/dev/input/event1"};
    for (const char* choice : choices) {
        reset_program();
        set_stick_rule(run.sticks[0], choice);
        standin::state.num_devs = 3;
        standin::device pedals = stick(0x0F, 0, "Pedals");
        standin::device hat = stick(0x10, 8, "Stick");
        hat.mid = 0x044F;
        hat.pid = 0xB10A;
        standin::state.devices = {hat, stick(0x10, 2, "Pad"), pedals};
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(run); });
        EXPECT_EQ(result, 0) << choice;
        EXPECT_EQ(run.sticks[0].joyid, -1) << choice;
        // Joystick 2 is there, without a POV: the hint says what to do.
        std::string hint = std::string(choice) == "2" ? "line 0: the first hat reads a POV of joystick 2 Pedals, which has "
                                                        "no POV: \"hat buttons F R B L\" in its lines reads four of "
                                                        "its buttons as a hat (--watch shows their numbers)\n"
                                                      : "";
        EXPECT_EQ(c.err, std::string("16 16\n16 16\n15 16\nCan't find joystick ") + choice + " with POV!\n" + hint);
        EXPECT_EQ(c.out, "") << choice;
    }
}

TEST_F(discovery, the_up_button_must_exist_on_the_chosen_joystick) {
    set_stick_rule(run.sticks[0], "Small");
    // Button 5 exists on the big stick, which comes first, but the check must go by the four
    // buttons of the small one that the rule picks.
    test_profile().button_no = 5;
    standin::state.num_devs = 2;
    standin::state.devices = {stick(0x10, 12, "Big"), stick(0x10, 4, "Small")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c.out, "Found joystick 1 Small with 4 buttons and POV\n");
    EXPECT_EQ(c.err, "16 16\n16 16\nInvalud number of up button 5\nJoystick 1 Small has 4 buttons: the up button of the first "
                     "hat is one of 1 to 4 (--watch shows their numbers)\n");
}

// The joystick service alone shows one hat and buttons 1 to 32: a profile
// that needs more of a stick read only through it ends at start, after a
// message that says why, and no stick is read.
TEST_F(discovery, what_the_joystick_service_cannot_show_ends_the_start) {
    const std::string why =
        ": the joystick service shows only its first hat and buttons 1 to 32, and no HID device of it was found\n";
    // The hat is part of the search and the button is not. With hat 2 no stick qualifies, so all
    // three ids are asked and no "Found" line appears. With button 33 the stick at id 1 is taken
    // and announced first, then refused. A number past the stick's own count is told as that,
    // before the limit of the service comes into it: 49 of 48 is "Invalud", 48 of 48 cannot be
    // read.
    const struct {
        int hat, button_no;
        UINT buttons;
        int result;
        const char* out;
        std::string err;
    } cases[] = {
        {1, 32, 48, 1, "Found joystick 1 Stick with 48 buttons and POV\n", "15 16\n16 16\n"},
        {2, -1, 48, 0, "", "15 16\n16 16\n16 16\nCan't read hat 2 of joystick 1 Stick" + why},
        {4, 3, 48, 0, "", "15 16\n16 16\n16 16\nCan't read hat 4 of joystick 1 Stick" + why},
        {1, 33, 48, 0, "Found joystick 1 Stick with 48 buttons and POV\n",
         "15 16\n16 16\nCan't read button 33 of joystick 1 Stick" + why},
        {1, 48, 48, 0, "Found joystick 1 Stick with 48 buttons and POV\n",
         "15 16\n16 16\nCan't read button 48 of joystick 1 Stick" + why},
        // More than the stick has: the message spelt as the e2e cases hold it,
        // then what the stick has.
        {1, 49, 48, 0, "Found joystick 1 Stick with 48 buttons and POV\n",
         "15 16\n16 16\nInvalud number of up button 49\nJoystick 1 Stick has 48 buttons: the up button of the first hat "
         "is one of 1 to 48 (--watch shows their numbers)\n"},
    };
    for (const auto& k : cases) {
        for (bool waiting : {false, true}) {
            reset_program();
            test_profile().hat = k.hat;
            test_profile().button_no = k.button_no;
            run.wait_at_start = waiting;  // the stick is there: waiting would not help
            standin::state.num_devs = 3;
            standin::state.devices = {stick(0x0F, 4, "Pedals"), stick(0x10, k.buttons, "Stick"),
                                stick(0x10, 128, "Other")};
            int result = -1;
            captured c = capture([&] { result = prepare_joystick(run); });
            EXPECT_EQ(result, k.result) << k.hat << " " << k.button_no;
            EXPECT_EQ(c.out, k.out) << k.hat << " " << k.button_no;
            EXPECT_EQ(c.err, k.err) << k.hat << " " << k.button_no;
            // Waiting at the start must not turn this refusal into a lost stick that the loop
            // would go on looking for.
            EXPECT_EQ(run.sticks[0].lost, 0);
            for (const auto& call : standin::state.joy_calls)
                EXPECT_TRUE(call.function == "joyGetNumDevs" || call.function == "joyGetDevCapsA") << call.function;
        }
    }
}

TEST_F(discovery, the_hat_of_every_profile_counts_and_its_file_is_named) {
    // A second profile's hat counts as much as the first's; with several
    // profiles the message names the file that asks for the hat.
    run.profiles.front().path = "a.ini";
    run.profiles.emplace_back();
    run.profiles.back().path = "b.ini";
    run.profiles.back().settings.hat = 2;
    // The first profile is the one applied, yet the hat of the second one still refuses the stick.
    set_applying(run, 0);
    standin::state.num_devs = 1;
    standin::state.devices = {stick(0x10, 4, "Stick")};
    int result = -1;
    captured c = capture([&] { result = prepare_joystick(run); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c.err, "16 16\nb.ini: Can't read hat 2 of joystick 0 Stick: the joystick service shows only its "
                     "first hat and buttons 1 to 32, and no HID device of it was found\n");
}

// A hat on a stick the rule names but that has no POV: the message of old,
// then the hat by its file and line, and what reads a hat of its buttons.
TEST_F(discovery, a_pov_on_a_stick_without_one_names_the_hat_and_its_line) {
    const struct {
        const char* text;
        const char* hint;  // "" for none
    } cases[] = {
        {"joystick Stick\nfwd F\n\n# the throttle\n[Coolie]\njoystick Pedals\nfwd U\n",
         "p.ini:5: [Coolie] reads a POV of joystick 0 Pedals"},
        {"# pedals\njoystick Pedals\nfwd F\n", "p.ini:2: the first hat reads a POV of joystick 0 Pedals"},
        // its other hat is four buttons, which it has: the one that wants a POV
        {"joystick Pedals\n[Castle]\nhat buttons 1 2 3 4\n[Coolie]\nfwd F\n",
         "p.ini:4: [Coolie] reads a POV of joystick 0 Pedals"},
        // a stick that is not there, or "#N" alone, which counts those with a hat
        {"joystick Rudder\nfwd F\n", ""},
        {"joystick #2\nfwd F\n", ""},
    };
    for (const auto& k : cases) {
        reset_program();
        std::istringstream in(k.text);
        ASSERT_EQ(load_test_profile(in), 1) << k.text;
        run.profiles.front().path = "p.ini";
        std::vector<std::string> unfollowed;
        // Starts the list of followed sticks from nothing, so that assign_sticks fills it from
        // this text alone: with "Stick" and "Pedals" in one text, two sticks are followed.
        run.followed_count = 0;
        assign_sticks(run.profiles, run.sticks, run.followed_count, true, unfollowed);
        standin::state.num_devs = 2;
        standin::state.devices = {stick(0x0F, 4, "Pedals"), stick(0x10, 4, "Stick")};
        std::string hint = k.hint;
        if (!hint.empty())
            hint += ", which has no POV: \"hat buttons F R B L\" in its lines reads four of its buttons as a hat "
                    "(--watch shows their numbers)\n";
        // With --wait too, after the line that it waits.
        for (bool waiting : {false, true}) {
            run.wait_at_start = waiting;
            captured c = capture([&] { prepare_joystick(run); });
            // The searched text joins the end of the message to the hint, so the hint must come
            // directly after that line.
            EXPECT_NE(c.err.find(waiting ? " with POV yet: waiting for it\n" + hint : "with POV!\n" + hint),
                      std::string::npos)
                << c.err;
            // Compares the tail of the output, as long as the hint, so nothing may be written
            // after the hint.
            EXPECT_EQ(c.err.substr(c.err.size() - hint.size()), hint) << c.err;
        }
    }
}

TEST_F(discovery, no_stick_with_the_hat_names_the_hat) {
    // A start that waits returns 1 although it has found no stick. The file is named only where
    // there are several profiles and the hat is not the first: b.ini for hat 3, no file for hat 1.
    // Without a rule the refusal ends in an empty line, with one it does not.
    const struct {
        int hat;
        const char* choice;
        bool several, waiting;
        int result;
        const char* err;
    } cases[] = {
        // Hat 1 is the stick's POV in the messages; another hat goes by its number.
        {1, "", false, false, 0, "15 16\nCan't find joysticks with POV!\n\n"},
        {1, "Throttle", false, false, 0, "15 16\nCan't find joystick Throttle with POV!\n"},
        {1, "", false, true, 1, "15 16\nNo joystick with POV yet: waiting for one\n"},
        {3, "", false, false, 0, "15 16\nCan't find joysticks with hat 3!\n\n"},
        {3, "Throttle", false, false, 0, "15 16\nCan't find joystick Throttle with hat 3!\n"},
        {3, "", false, true, 1, "15 16\nNo joystick with hat 3 yet: waiting for one\n"},
        {3, "Throttle", false, true, 1, "15 16\nNo joystick Throttle with hat 3 yet: waiting for it\n"},
        {3, "", true, false, 0, "15 16\nb.ini: Can't find joysticks with hat 3!\n\n"},
        {3, "", true, true, 1, "15 16\nb.ini: No joystick with hat 3 yet: waiting for one\n"},
        {1, "", true, false, 0, "15 16\nCan't find joysticks with POV!\n\n"},
    };
    for (const auto& k : cases) {
        reset_program();
        set_stick_rule(run.sticks[0], k.choice);
        run.wait_at_start = k.waiting;
        run.profiles.front().path = "a.ini";
        // With several profiles the hat number goes into the second one and the first is applied,
        // so the message has to find out which file asks for the hat.
        if (k.several) {
            run.profiles.emplace_back();
            run.profiles.back().path = "b.ini";
            run.profiles.back().settings.hat = k.hat;
            set_applying(run, 0);
        } else {
            test_profile().hat = k.hat;
        }
        standin::state.num_devs = 1;
        standin::state.devices = {stick(0x0F, 4, "Pedals")};  // no hat at all
        int result = -1;
        captured c = capture([&] { result = prepare_joystick(run); });
        EXPECT_EQ(result, k.result) << k.hat << " " << k.choice << " " << k.several << k.waiting;
        EXPECT_EQ(c.err, k.err) << k.hat << " " << k.choice << " " << k.several << k.waiting;
    }
}

class polling : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        // Set directly, without a search, so that the recorded calls are those of the readings
        // alone.
        run.sticks[0].joyid = 2;
    }
    // One reading; returns the pair and what the trace wrote.
    captured read(DWORD pov, UINT buttons, DWORD& hat, int& but) {
        standin::state.pov = pov;
        standin::state.button_word = buttons;
        // Neither output starts as a centred hat, 65535, so a centred result shows that getstatus
        // wrote it.
        hat = 0;
        but = 0;
        return capture([&] { getstatus(hat, but); });
    }
};

TEST_F(polling, makes_the_two_queries_for_the_chosen_id) {
    DWORD hat;
    int but;
    read(9000, 0, hat, but);
    ASSERT_EQ(standin::state.joy_calls.size(), 2u);
    EXPECT_EQ(standin::state.joy_calls[0].function, "joyGetPosEx");
    EXPECT_EQ(standin::state.joy_calls[0].id, 2u);
    // joyGetPosEx is told the size of its record: JOYINFOEX has 13 fields of 4 bytes, 52 in all.
    EXPECT_EQ(standin::state.joy_calls[0].size, 52u);
    // These flags ask for the hat only, in hundredths of a degree. The buttons therefore come from
    // the second query, joyGetPos.
    EXPECT_EQ(standin::state.joy_calls[0].flags, JOY_RETURNPOV | JOY_RETURNPOVCTS);
    EXPECT_EQ(standin::state.joy_calls[1].function, "joyGetPos");
    EXPECT_EQ(standin::state.joy_calls[1].id, 2u);
    EXPECT_EQ(hat, 9000u);
    EXPECT_EQ(but, 0);
}

TEST_F(polling, the_up_button_is_its_bit_of_the_button_word) {
    // Button n is bit n - 1 of the word: button 3 is 0x4, and 0xFFFFFFFB is every button but that
    // one. Button 32 is the top bit. 33 has no bit in a 32-bit word, and 0 and -1 mean no up
    // button, so these read as released even with every bit set.
    const struct {
        int button_no;
        UINT word;
        int but;
    } cases[] = {
        {3, 0x4, 1}, {3, 0x3, 0}, {3, 0xFFFFFFFB, 0}, {1, 0x1, 1}, {32, 0x80000000, 1},
        {33, 0xFFFFFFFF, 0}, {0, 0xFFFFFFFF, 0}, {-1, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        test_profile().button_no = c.button_no;
        DWORD hat;
        int but = -1;
        read(65535, c.word, hat, but);
        EXPECT_EQ(but, c.but) << c.button_no << " " << c.word;
    }
}

TEST_F(polling, a_failed_query_reads_as_a_centred_hat_and_a_released_button) {
    test_profile().button_no = 1;
    standin::state.pos_ex_result = JOYERR_UNPLUGGED;
    standin::state.pos_result = JOYERR_UNPLUGGED;
    DWORD hat;
    int but;
    // The service holds a hat pushed forward and button 1 pressed; neither may come through when
    // the queries fail, or keys would stay held for a stick that is gone.
    read(0, 1, hat, but);
    EXPECT_EQ(hat, 65535u);
    EXPECT_EQ(but, 0);
    // Each query counts on its own: a good hat with a failed button query.
    standin::state.pos_ex_result = JOYERR_NOERROR;
    read(4500, 1, hat, but);
    EXPECT_EQ(hat, 4500u);
    EXPECT_EQ(but, 0);
}

TEST_F(polling, trace_off_writes_nothing_and_keeps_the_previous_pair) {
    test_profile().button_no = 1;
    DWORD hat;
    int but;
    EXPECT_EQ(read(0, 1, hat, but).err, "");
    EXPECT_EQ(read(4500, 0, hat, but).err, "");
    // The remembered pair serves the trace: with print_log off it keeps its first value, a centred
    // hat and a released button, whatever is read.
    EXPECT_EQ(run.holds[0].prev_hat, 65535u);
    EXPECT_EQ(run.holds[0].prev_but, 0);
}

TEST_F(polling, trace_lines_follow_every_change_of_the_pair) {
    test_profile().print_log = 1;
    test_profile().button_no = 1;
    // The number is the reading divided by 100 without its remainder, so 4500 and 4510 both print
    // 45. The second still gets a line, because the raw pair is compared and not the printed text.
    // Only 65535 prints "off": 36000 prints 360, and 4294967295 prints 42949672, which simply runs
    // past the four places of the column.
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
    EXPECT_EQ(run.holds[0].prev_hat, 4294967295u);
    EXPECT_EQ(run.holds[0].prev_but, 0);
}

// A stream forgets its width after one output but keeps a changed fill character, which would show
// in every padded number written to std::cerr later.
TEST_F(polling, the_trace_leaves_the_stream_format_as_it_was) {
    test_profile().print_log = 1;
    DWORD hat;
    int but;
    read(9000, 0, hat, but);
    EXPECT_EQ(std::cerr.width(), 0);
    EXPECT_EQ(std::cerr.fill(), ' ');
}

// A stick that is unplugged and comes back, with the clock moved on by hand.
class reconnect : public program_test {
protected:
    void SetUp() override {
        program_test::SetUp();
        test_profile().print_log = 0;
        standin::state.num_devs = 16;
        standin::state.devices = {stick(0x10, 4, "Pad"), stick(0x1F, 8, "Stick")};
        // The rule goes by name because the pad at id 0 has a hat too and would be taken first
        // without a rule. "stick" fits only id 1 here.
        set_stick_rule(run.sticks[0], "stick");
        capture([] { ASSERT_EQ(prepare_joystick(run), 1); });
        // Drops the calls made at the start, so that the cases count from the first pass.
        standin::state.joy_calls.clear();
    }
    // One reading, `ms` after the last one.
    captured read(DWORD ms, DWORD& hat, int& but) {
        // The clock moves before the reading, so the reading sees the new time: read(1000) is a
        // pass one second after the one before.
        standin::state.now_ms += ms;
        return capture([&] { getstatus(hat, but); });
    }
    // Hands back the calls made since it was last asked and empties the record. Calls that take no
    // joystick id appear with 0, as in "joyGetNumDevs 0".
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const auto& c : standin::state.joy_calls) out.push_back(c.function + " " + std::to_string(c.id));
        standin::state.joy_calls.clear();
        return out;
    }
    // Fails both position queries for whatever id is asked, and the capabilities of id 1, so that
    // a search does not find the stick in its old place. The pad at id 0 still answers its
    // capabilities.
    void unplug() {
        standin::state.pos_ex_result = JOYERR_UNPLUGGED;
        standin::state.pos_result = JOYERR_UNPLUGGED;
        standin::state.devices[1].caps_result = JOYERR_UNPLUGGED;
    }
};

TEST_F(reconnect, a_second_of_failed_queries_loses_the_stick_and_it_is_found_again_at_another_id) {
    test_profile().button_no = 2;
    DWORD hat;
    int but;
    standin::state.pov = 9000;
    standin::state.button_word = 2;
    EXPECT_EQ(read(100, hat, but).err, "");
    EXPECT_EQ(hat, 9000u);
    EXPECT_EQ(but, 1);
    calls();
    unplug();
    // Failing for less than a second: a centred hat, nothing printed, and
    // the stick is still asked at every pass.
    for (int pass = 0; pass < 10; ++pass) {
        // The first of these ten passes starts the count of the failure, so the last one is 900 ms
        // into it and the stick is not lost yet.
        captured c = read(100, hat, but);
        EXPECT_EQ(c.out + c.err, "") << pass;
        EXPECT_EQ(hat, 65535u);
        EXPECT_EQ(but, 0);
        EXPECT_EQ(calls(), (std::vector<std::string>{"joyGetPosEx 1", "joyGetPos 1"}));
    }
    captured c = read(100, hat, but);  // a whole second since the first failure
    EXPECT_EQ(c.err, "Lost joystick 1 Stick, looking for it again\n");
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(calls(), (std::vector<std::string>{"joyGetPosEx 1", "joyGetPos 1"}));
    // Lost: no queries at all between the searches, one search a second.
    std::vector<std::string> search = {"joyConfigChanged 0", "joyGetNumDevs 0", "joyGetDevCapsA 0",
                                       "joyGetDevCapsA 1"};
    // The service counts 16 ids though only two devices are given. A search that finds nothing
    // goes through all of them.
    for (int i = 2; i < 16; ++i) search.push_back("joyGetDevCapsA " + std::to_string(i));
    for (int second = 0; second < 3; ++second) {
        // Nine passes of 100 ms make no call; the tenth, below, completes the second and searches.
        for (int pass = 0; pass < 9; ++pass) {
            c = read(100, hat, but);
            EXPECT_EQ(c.out + c.err, "");
            EXPECT_EQ(hat, 65535u);
            EXPECT_TRUE(calls().empty()) << second << " " << pass;
        }
        c = read(100, hat, but);
        EXPECT_EQ(c.out + c.err, "");
        EXPECT_EQ(calls(), search) << second;
    }
    // Plugged back in at id 3: found at the next search, which reads it at once.
    standin::state.devices.resize(4);
    standin::state.devices[3] = stick(0x1F, 8, "Stick");
    standin::state.pos_ex_result = JOYERR_NOERROR;
    standin::state.pos_result = JOYERR_NOERROR;
    standin::state.pov = 18000;
    // One millisecond short of the second: no search yet, although the stick is already back.
    c = read(999, hat, but);
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_TRUE(calls().empty());
    c = read(1, hat, but);
    EXPECT_EQ(c.out, "Found joystick 3 Stick with 8 buttons and POV\n");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(run.sticks[0].joyid, 3);
    EXPECT_EQ(hat, 18000u);
    // button_word still holds 2, the bit of button 2, which this profile has as its up button.
    EXPECT_EQ(but, 1);
    std::vector<std::string> found = {"joyConfigChanged 0", "joyGetNumDevs 0", "joyGetDevCapsA 0",
                                      "joyGetDevCapsA 1", "joyGetDevCapsA 2", "joyGetDevCapsA 3",
                                      "joyGetPosEx 3",  // the search's reading
                                      "joyGetPosEx 3", "joyGetPos 3"};
    EXPECT_EQ(calls(), found);
    EXPECT_EQ(read(100, hat, but).out, "");
    // After the finding, passes go back to the two plain queries, now with the new id.
    EXPECT_EQ(calls(), (std::vector<std::string>{"joyGetPosEx 3", "joyGetPos 3"}));
}

// The calls of a search: "c3" a capabilities query of id 3, "c3-15" of
// ids 3 to 15, "r3" a reading of id 3; the two calls that begin every
// search come first.
std::vector<std::string> search_calls(const std::string& steps) {
    std::vector<std::string> out = {"joyConfigChanged 0", "joyGetNumDevs 0"};
    std::istringstream in(steps);
    std::string step;
    while (in >> step) {
        const char* function = step[0] == 'c' ? "joyGetDevCapsA " : "joyGetPosEx ";
        int first = 0, last = 0;
        char dash = 0;
        std::istringstream numbers(step.substr(1));
        numbers >> first;
        // For "c3-15" the stream gives 3, the dash and 15. For "c3" there is nothing after the 3,
        // the extraction fails, and the range is the single id 3.
        last = numbers >> dash >> last ? last : first;
        for (int id = first; id <= last; ++id) out.push_back(function + std::to_string(id));
    }
    return out;
}

TEST_F(reconnect, while_looking_a_device_counts_only_when_it_answers_a_reading) {
    // What Wine's joystick service does after a removal: the id still
    // answers its capabilities, hat and all, until the service reads its
    // list again, but no reading.
    standin::device gone = stick(0x1F, 8, "Stick");
    // Lists itself with hat and buttons as before but fails when it is read, which is how the
    // search can tell it from a stick that is there.
    gone.read_result = JOYERR_PARMS;
    standin::device back = stick(0x1F, 8, "Stick");
    standin::device small = stick(0x1F, 2, "Small stick");
    standin::device empty = failing(JOYERR_PARMS);
    standin::device pad = stick(0x10, 4, "Pad");
    const char* too_few = "Joystick 1 Small stick has 2 buttons, too few for up button 6; not taken, still looking\n";
    // A "c" with no "r" after it is a device that was asked but not read: it does not fit the
    // rule, or it lacks the up button. In "#2 of a kind, the first gone" id 0 fits but fails its
    // reading and is not counted, so id 1 is the first and id 2 the second, which is taken. Where
    // the stick to take has too few buttons, the search does not turn to the next that fits: the
    // remaining ids are asked, none is read and nothing is taken.
    const struct {
        const char* what;
        const char* choice;
        int button_no;
        std::vector<standin::device> devices;
        int found;            // -1: still lost
        const char* search;  // as search_calls takes it
        const char* said = "";
    } cases[] = {
        {"gone but listed: passed over, and every id is asked", "stick", -1, {pad, gone}, -1, "c0 c1 r1 c2-15"},
        {"back at another id, the old one still listed", "stick", -1, {pad, gone, empty, back}, 3,
         "c0 c1 r1 c2 c3 r3"},
        {"back at the same id", "stick", -1, {pad, back}, 1, "c0 c1 r1"},
        {"the first of a kind gone: the next is the first", "stick", -1, {gone, back, back}, 1, "c0 r0 c1 r1"},
        {"#2 of a kind, the first gone", "stick#2", -1, {gone, back, back}, 2, "c0 r0 c1 r1 c2 r2"},
        {"#2 of a kind gone, the first still there", "stick#2", -1, {back, gone}, -1, "c0 r0 c1 r1 c2-15"},
        {"by usb ids", "0001:0001", -1, {empty, gone, back}, 2, "c0 c1 r1 c2 r2"},
        {"the one to take lacks the up button: not read, nothing taken, every id asked", "stick", 6,
         {pad, small, back}, -1, "c0 c1 c2 c3-15", too_few},
        {"a gone one before it is not counted", "stick", 6, {gone, small, back}, -1, "c0 r0 c1 c2 c3-15", too_few},
        {"the up button on the one that is there", "stick", 6, {gone, back}, 1, "c0 r0 c1 r1"},
    };
    for (const auto& k : cases) {
        reset_program();
        test_profile().print_log = 0;
        set_stick_rule(run.sticks[0], k.choice);
        test_profile().button_no = k.button_no;
        standin::state.num_devs = 16;
        // Two equal sticks at the start, so that "stick#2" finds its second one and every rule of
        // the table can be met.
        standin::state.devices = {back, back};
        capture([] { ASSERT_EQ(prepare_joystick(run), 1); });
        // The devices stay listed and only their readings fail, so the loss comes from the
        // readings alone.
        for (auto& d : standin::state.devices) d.read_result = JOYERR_PARMS;
        DWORD hat;
        int but;
        // This pass is the first failure and the next, 1000 ms later, completes the second that
        // makes the stick lost.
        read(100, hat, but);
        read(1000, hat, but);
        ASSERT_EQ(run.sticks[0].lost, 1) << k.what;
        standin::state.devices = k.devices;
        standin::state.pov = 27000;
        calls();
        // Exactly one second after the loss, so this pass makes one search.
        captured c = read(1000, hat, but);
        std::vector<std::string> expected = search_calls(k.search);
        if (k.found >= 0) {
            EXPECT_EQ(c.out, "Found joystick " + std::to_string(k.found) + " " + k.devices[k.found].name + " with " +
                                 std::to_string(k.devices[k.found].buttons) + " buttons and POV\n")
                << k.what;
            EXPECT_EQ(run.sticks[0].joyid, k.found) << k.what;
            EXPECT_EQ(run.sticks[0].lost, 0) << k.what;
            EXPECT_EQ(hat, 27000u) << k.what;
            // The pass that finds the stick goes on to read it as usual, so these two queries
            // follow the reading made by the search.
            expected.push_back("joyGetPosEx " + std::to_string(k.found));
            expected.push_back("joyGetPos " + std::to_string(k.found));
        } else {
            EXPECT_EQ(c.out, "") << k.what;
            EXPECT_EQ(run.sticks[0].lost, 1) << k.what;
            EXPECT_EQ(hat, 65535u) << k.what;
        }
        EXPECT_EQ(c.err, k.said) << k.what;
        EXPECT_EQ(calls(), expected) << k.what;
    }
}

TEST_F(reconnect, no_found_line_while_the_stick_is_away_then_back_where_the_service_puts_it) {
    // Wine's service: the gone stick stays listed at its id until a query
    // reaches an empty id; the list is read again then, and the stick, once
    // plugged back in, answers at the id its place in the list gives it.
    standin::state.devices[1].read_result = JOYERR_PARMS;
    standin::state.pos_ex_result = JOYERR_PARMS;
    DWORD hat;
    int but;
    read(100, hat, but);
    EXPECT_EQ(read(1000, hat, but).err, "Lost joystick 1 Stick, looking for it again\n");
    // The general failure is lifted; what still fails is the reading of device 1, through its own
    // read_result. The search must therefore go by the answer of that device.
    standin::state.pos_ex_result = JOYERR_NOERROR;
    calls();
    for (int second = 0; second < 5; ++second) {
        captured c = read(1000, hat, but);
        EXPECT_EQ(c.out + c.err, "") << second;
        // The empty ids 2 to 15 have to be asked each time: it is such a query that makes the
        // service read its list again, so a search that stopped early would never see the stick
        // return.
        EXPECT_EQ(calls(), search_calls("c0 c1 r1 c2-15")) << second;
    }
    // Read again with the stick back: it sorts before the pad now.
    standin::state.devices = {stick(0x1F, 8, "Stick"), stick(0x10, 4, "Pad")};
    captured c = read(1000, hat, but);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 8 buttons and POV\n");
    // The stick is now at id 0, and the search ends there. The first joyGetPosEx is the search's
    // test, the second belongs to the ordinary reading.
    EXPECT_EQ(calls(), (std::vector<std::string>{"joyConfigChanged 0", "joyGetNumDevs 0", "joyGetDevCapsA 0",
                                                 "joyGetPosEx 0", "joyGetPosEx 0", "joyGetPos 0"}));
}

TEST_F(reconnect, after_an_arrival_the_search_comes_four_times_a_second_for_three_seconds) {
    unplug();
    DWORD hat;
    int but;
    read(100, hat, but);
    read(1000, hat, but);
    ASSERT_EQ(run.sticks[0].lost, 1);
    read(400, hat, but);  // a search a second from the loss: this pass is not one
    calls();
    // The wait ends at once, after 0 ms, with news of a device change. The faster searches are
    // counted from there.
    standin::state.early_wakes = {{0, wake_cause::devices_changed}};
    run.poll_interval = 50;
    wait_for_joystick(run);
    DWORD arrival = standin::state.now_ms;
    std::vector<DWORD> searches;  // ms after the arrival
    for (int pass = 0; pass < 100; ++pass) {
        // The first pass adds no time, so a search in it is recorded as 0 ms after the arrival.
        read(pass ? 50 : 0, hat, but);
        std::vector<std::string> made = calls();
        // While the stick is lost a pass between searches makes no call, and a search begins with
        // joyConfigChanged, so that name marks one.
        if (!made.empty() && made.front() == "joyConfigChanged 0") searches.push_back(standin::state.now_ms - arrival);
    }
    std::vector<DWORD> expected;
    // 0, 250 and so on to 2750 are twelve searches. After the three seconds the step is 1000 ms
    // again, counted from the last search: 3750 and 4750. The hundred passes end at 99 * 50 =
    // 4950, before the next would be due.
    for (DWORD t = 0; t < 3000; t += 250) expected.push_back(t);
    expected.push_back(3750);
    expected.push_back(4750);
    EXPECT_EQ(searches, expected);
}

TEST_F(reconnect, failures_with_a_good_reading_between_are_no_loss) {
    DWORD hat;
    int but;
    for (int round = 0; round < 5; ++round) {
        unplug();
        // Nine failing passes span 800 ms from the first to the last, too short for a loss. Over
        // the five rounds the failures add up to far more than a second, so a count that was not
        // started again would lose the stick.
        for (int pass = 0; pass < 9; ++pass) EXPECT_EQ(read(100, hat, but).err, "");
        // Only the hat's query answers again; the button's still fails after unplug. One good hat
        // reading is enough to end the run of failures.
        standin::state.pos_ex_result = JOYERR_NOERROR;
        EXPECT_EQ(read(100, hat, but).err, "");
    }
    EXPECT_EQ(run.sticks[0].lost, 0);
    calls();
    EXPECT_EQ(read(100, hat, but).err, "");
    EXPECT_EQ(calls(), (std::vector<std::string>{"joyGetPosEx 1", "joyGetPos 1"}));
}

TEST_F(reconnect, the_trace_shows_the_lost_stick_as_centred) {
    test_profile().print_log = 1;
    DWORD hat;
    int but;
    standin::state.pov = 0;
    EXPECT_EQ(read(100, hat, but).err, "Dir    0   \n");
    unplug();
    // The trace goes to "off" at the first failed reading, so the loss a second later changes
    // nothing in the pair and adds no "Dir" line of its own.
    EXPECT_EQ(read(100, hat, but).err, "Dir  off   \n");
    EXPECT_EQ(read(1000, hat, but).err, "Lost joystick 1 Stick, looking for it again\n");
    EXPECT_EQ(read(1000, hat, but).err, "");
}

TEST_F(reconnect, a_stick_without_the_up_button_says_why_once_and_the_search_goes_on) {
    const std::string goes_on = "; not taken, still looking\n";
    // A device with reports can be read for more than the service shows, so the same 48 buttons
    // now include a readable button 40, and there is a second hat.
    standin::device with_reports = stick(0x10, 48, "Stick");
    with_reports.report_hats = 2;
    struct {
        const char* what;
        int hat, button;
        standin::device comes, fits;
        std::string said;  // "": passed over quietly
    } cases[] = {
        {"too few buttons", 1, 6, stick(0x10, 4, "Small stick"), stick(0x10, 6, "Stick"),
         "Joystick 1 Small stick has 4 buttons, too few for up button 6" + goes_on},
        // What the joystick service cannot show: a stick whose HID device
        // comes a moment after the service lists it, as when it is plugged
        // back in under Wine, is not worth a line.
        {"a button the service cannot show", 1, 40, stick(0x10, 48, "Stick"), with_reports, ""},
        {"a hat the service cannot show", 2, 2, stick(0x10, 48, "Stick"), with_reports, ""},
    };
    for (const auto& k : cases) {
        // Called by hand to start each row afresh, with the pad and the stick plugged in and the
        // stick taken at id 1.
        SetUp();
        // Set after the stick has been taken: the start would refuse hat 2 or button 40 on a
        // device that only the service shows.
        test_profile().hat = k.hat;
        test_profile().button_no = k.button;
        unplug();
        DWORD hat;
        int but;
        read(100, hat, but);
        read(1000, hat, but);
        ASSERT_EQ(run.sticks[0].lost, 1) << k.what;
        // Only this stick matches the rule now; it is said once, not at
        // every search.
        standin::state.devices[1] = k.comes;
        // The hat query answers again, so the device is turned down for what it lacks and not for
        // failing its reading.
        standin::state.pos_ex_result = JOYERR_NOERROR;
        captured c = read(1000, hat, but);
        EXPECT_EQ(c.out, "") << k.what;
        EXPECT_EQ(c.err, k.said) << k.what;
        // The same stick is still there a second later and is still turned down, but the line is
        // not repeated.
        EXPECT_EQ(read(1000, hat, but).err, "") << k.what;
        EXPECT_EQ(run.sticks[0].lost, 1) << k.what;
        // It goes and comes back: said again.
        standin::state.devices[1].caps_result = JOYERR_UNPLUGGED;
        // One search without the stick is enough to forget that it was spoken of, so its return is
        // worth a line again.
        EXPECT_EQ(read(1000, hat, but).err, "") << k.what;
        standin::state.devices[1].caps_result = JOYERR_NOERROR;
        EXPECT_EQ(read(1000, hat, but).err, k.said) << k.what;
        // The fitting device takes the same id, and the next search accepts it although the one
        // before it there was turned down.
        standin::state.devices[1] = k.fits;
        c = read(1000, hat, but);
        EXPECT_EQ(c.out, "Found joystick 1 Stick with " + std::to_string(k.fits.buttons) + " buttons and POV\n")
            << k.what;
        EXPECT_EQ(c.err, "") << k.what;
        EXPECT_EQ(run.sticks[0].lost, 0) << k.what;
    }
}

TEST_F(reconnect, the_clock_may_wrap_around) {
    // 256 ms before the 32-bit clock wraps. The first failure is at 0xFFFFFF00; 500 ms later the
    // clock reads 244, and 500 ms after that 744. The unsigned difference 744 - 0xFFFFFF00 is
    // still 1000, so the loss comes on time. Comparing the two times directly would go wrong here.
    standin::state.now_ms = 0xFFFFFF00u;
    unplug();
    DWORD hat;
    int but;
    read(0, hat, but);
    EXPECT_EQ(read(500, hat, but).err, "");
    EXPECT_EQ(read(500, hat, but).err, "Lost joystick 1 Stick, looking for it again\n");
}

TEST_F(reconnect, the_wait_names_the_stick_and_an_arrival_while_lost_searches_at_once) {
    DWORD hat;
    int but;
    run.poll_interval = 10;
    wait_for_joystick(run);
    unplug();
    read(0, hat, but);
    read(1000, hat, but);
    ASSERT_EQ(run.sticks[0].lost, 1);
    calls();
    // An arrival ends the wait early: the next pass searches, though the
    // last search was only a moment ago.
    standin::state.early_wakes = {{3, wake_cause::joystick_input}, {2, wake_cause::devices_changed}};
    wait_for_joystick(run);
    EXPECT_EQ(capture([&] { getstatus(hat, but); }).err, "");
    EXPECT_TRUE(calls().empty());
    wait_for_joystick(run);
    EXPECT_EQ(capture([&] { getstatus(hat, but); }).err, "");
    EXPECT_EQ(calls().front(), "joyConfigChanged 0");
    // Each entry is the ids waited for, whether a stick is lost, and the longest wait. While the
    // stick is there its id 1 is named; once it is lost no id is named and the flag is set
    // instead, so that the wait can end for a new device.
    EXPECT_EQ(standin::state.waits,
              (std::vector<standin::wait_call>{{{1}, false, 10}, {{}, true, 10}, {{}, true, 10}}));
}

}  // namespace

namespace {

class doorbell : public program_test {};

// n times the wait w.
std::vector<DWORD> times(int n, DWORD w) { return std::vector<DWORD>(static_cast<std::size_t>(n), w); }

// Joins two lists, so that the tables can write a run of waits as a sum: times(1, 100) + times(2,
// 1) is 100, 1, 1.
std::vector<DWORD> operator+(std::vector<DWORD> a, const std::vector<DWORD>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(doorbell, a_pass_woken_by_a_report_that_reads_no_change_reads_again_soon) {
    using w = wake_cause;
    struct reading {
        DWORD pov;
        UINT buttons;
    };
    // "fire" is bit 4, button 5, while the up button is 1: a change of any button counts as the
    // change that the report announced, not only one the profile uses.
    const reading rest = {65535, 0}, right = {9000, 0}, fire = {65535, 0x10};
    // In "a report the service shows a moment late" the first wait of 100 ends after 3 ms with a
    // report. The pass reads the same as before, so the next wait is 1 ms; the pass after it reads
    // the hat at 9000, and the wait is 100 again. A wait of 1 ms needs the fine timer, taken when
    // the short waits begin and given back when they end, which gives 1 and -1 once however many
    // short waits there are.
    const struct {
        const char* what;
        int poll;
        std::vector<standin::early_wake> wakes;
        std::vector<reading> passes;  // the reading of each pass, the first before any wait
        std::vector<DWORD> waits;     // the longest wait asked for before each pass, and after the last
        std::vector<int> timer;       // begin_fine_timer (+1) and end_fine_timer (-1): the short waits' fine timer
    } cases[] = {
        {"no report: the whole interval", 100, {}, {rest, rest, right}, {100, 100, 100}, {}},
        {"a report the pass reads", 100, {{3, w::joystick_input}}, {rest, right}, {100, 100}, {}},
        {"a report the service shows a moment late", 100, {{3, w::joystick_input}}, {rest, rest, right},
         {100, 1, 100}, {1, -1}},
        {"a button the service shows late", 100, {{3, w::joystick_input}}, {rest, rest, rest, fire},
         {100, 1, 1, 100}, {1, -1}},
        {"a report it never shows: some short waits, then the whole interval", 100, {{3, w::joystick_input}},
         std::vector<reading>(2 + recheck_tries, rest), times(1, 100) + times(recheck_tries, 1) + times(1, 100),
         {1, -1}},
        {"another report during the short waits starts them again", 100,
         {{3, w::joystick_input}, {1, w::timeout}, {0, w::joystick_input}},
         std::vector<reading>(4 + recheck_tries, rest), times(1, 100) + times(2 + recheck_tries, 1) + times(1, 100),
         {1, -1}},
        {"a device arriving is no report", 100, {{3, w::devices_changed}}, {rest, rest, rest}, {100, 100, 100}, {}},
        {"the interval is the longest wait", 1, {{0, w::joystick_input}}, {rest, rest, rest}, {1, 1, 1}, {}},
        // Below 100 ms the loop holds the fine timer already.
        {"poll 10", 10, {{4, w::joystick_input}, {1, w::timeout}, {7, w::joystick_input}},
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {4500, 0}, {4500, 0}}, {10, 1, 1, 1, 10, 10}, {}},
    };
    for (const auto& k : cases) {
        reset_program();
        run.poll_interval = k.poll;
        test_profile().button_no = 1;
        run.sticks[0].joyid = 0;
        standin::state.num_devs = 1;
        standin::state.devices = {stick(0x10, 8, "Stick")};
        standin::state.early_wakes.assign(k.wakes.begin(), k.wakes.end());
        DWORD hat;
        int but;
        for (std::size_t pass = 0; pass < k.passes.size(); ++pass) {
            // The first pass has no wait before it: its reading is what the later passes are
            // compared with.
            if (pass > 0) wait_for_joystick(run);
            standin::state.pov = k.passes[pass].pov;
            standin::state.button_word = k.passes[pass].buttons;
            getstatus(hat, but);
            EXPECT_EQ(hat, k.passes[pass].pov) << k.what;
        }
        // One more wait after the last pass, to show what that pass decided. There are thus as
        // many waits as passes.
        wait_for_joystick(run);
        std::vector<DWORD> waits;
        for (const auto& wait : standin::state.waits) {
            EXPECT_EQ(wait.ids, std::vector<int>{0}) << k.what;
            EXPECT_FALSE(wait.lost_one) << k.what;
            waits.push_back(wait.max_ms);
        }
        EXPECT_EQ(waits, k.waits) << k.what;
        EXPECT_EQ(standin::state.timer_periods, k.timer) << k.what;
        // A wake left over would mean that fewer waits took place than the row was written for.
        EXPECT_TRUE(standin::state.early_wakes.empty()) << k.what;
    }
}

// A stick whose every change ends the wait cannot read anything new while it
// rests: it is read once a second then, and at the interval in use.
TEST_F(doorbell, a_stick_that_rings_at_every_change_waits_up_to_a_second_while_it_rests) {
    // The long wait needs all of this together: a device that rings, a reading that was answered,
    // a centred hat and no button held. Each of the last four rows takes one of them away and gets
    // the plain interval. With an interval of 1000 the wait stays 1000, so resting does not
    // stretch an interval that is already that long.
    const struct {
        const char* what;
        bool rings;
        int poll;
        DWORD pov;
        UINT buttons;
        MMRESULT read_result;
        DWORD wait;
    } cases[] = {
        {"at rest", true, 100, 65535, 0, JOYERR_NOERROR, rest_wait_ms},
        {"at rest, poll 10", true, 10, 65535, 0, JOYERR_NOERROR, rest_wait_ms},
        {"at rest, poll 1000: never longer", true, 1000, 65535, 0, JOYERR_NOERROR, 1000},
        {"at rest, read through the service alone", false, 100, 65535, 0, JOYERR_NOERROR, 100},
        {"the hat held", true, 100, 9000, 0, JOYERR_NOERROR, 100},
        {"a button held that is no up button", true, 100, 65535, 0x8, JOYERR_NOERROR, 100},
        {"not answering: its loss is counted on the clock", true, 100, 65535, 0, JOYERR_UNPLUGGED, 100},
    };
    for (const auto& k : cases) {
        reset_program();
        run.poll_interval = k.poll;
        test_profile().button_no = 1;
        run.sticks[0].joyid = 0;
        standin::state.num_devs = 1;
        standin::state.devices = {stick(0x10, 8, "Stick")};
        standin::state.devices[0].rings = k.rings;
        standin::state.devices[0].read_result = k.read_result;
        standin::state.pov = k.pov;
        standin::state.button_word = k.buttons;
        DWORD hat;
        int but;
        // One reading is enough: the wait after it is chosen from what this reading showed.
        getstatus(hat, but);
        wait_for_joystick(run);
        ASSERT_EQ(standin::state.waits.size(), 1u) << k.what;
        EXPECT_EQ(standin::state.waits[0].max_ms, k.wait) << k.what;
    }
}

TEST_F(doorbell, a_lost_stick_is_not_read_again_after_a_report) {
    run.poll_interval = 100;
    standin::state.num_devs = 16;
    standin::state.devices = {stick(0x10, 4, "Stick")};
    capture([] { ASSERT_EQ(prepare_joystick(run), 1); });
    standin::state.devices[0].read_result = JOYERR_UNPLUGGED;
    DWORD hat;
    int but;
    capture([&] {
        // The first failing reading starts the count, and the one a second later loses the stick,
        // before the wait under test.
        getstatus(hat, but);
        standin::state.now_ms += 1000;
        getstatus(hat, but);
    });
    ASSERT_EQ(run.sticks[0].lost, 1);
    // Another joystick's report, while the stick is away.
    standin::state.early_wakes = {{5, wake_cause::joystick_input}};
    wait_for_joystick(run);
    getstatus(hat, but);
    wait_for_joystick(run);
    // Both waits keep the full 100 ms. After a report a followed stick would be read again in 1
    // ms, but with the only stick lost there is nothing to read again.
    EXPECT_EQ(standin::state.waits, (std::vector<standin::wait_call>{{{}, true, 100}, {{}, true, 100}}));
}

// Several sticks at once, as the stand-in gives them to the loop: each
// device with reports reads its own, whatever the others hold, and the sticks
// followed are those opened, each once and up to max_sticks, until a rescan.
class several_sticks : public program_test {};

TEST_F(several_sticks, each_reads_its_own_report_and_is_followed_once_until_a_rescan) {
    // One device more than can be followed, so that the last opening below meets the limit.
    const int total = max_sticks + 1;
    standin::state.num_devs = total;
    standin::state.devices.assign(total, stick(JOYCAPS_HASPOV, 16, "Stick"));
    for (int id = 0; id < total; ++id) {
        standin::device& d = standin::state.devices[static_cast<std::size_t>(id)];
        // Gives each device its own report, with values that follow from its id: id 3 has its
        // second hat at 3000 and its button 4, bit 3, pressed. A reading taken from another
        // stick's report would show at once.
        d.report_hats = 2;
        d.report.hat[1] = static_cast<DWORD>(1000 * id);
        d.report.buttons[static_cast<std::size_t>(id)] = true;
    }
    for (int id = 0; id < total; ++id) {
        stick_reading reading;
        ASSERT_TRUE(stick_read(id, reading)) << id;
        EXPECT_EQ(reading.hat[0], hat_centred) << id;
        EXPECT_EQ(reading.hat[1], static_cast<DWORD>(1000 * id)) << id;
        EXPECT_EQ(reading.buttons, std::bitset<max_buttons>().set(static_cast<std::size_t>(id))) << id;
    }
    // Ids are kept in the order of their first opening. The second opening of 2 adds nothing; 2
    // and 0 with 3 to 8 make eight, so the opening of 1 after them is passed over.
    stick_open(2);
    stick_open(0);
    stick_open(2);
    for (int id = 3; id < total; ++id) stick_open(id);
    stick_open(1);  // one too many
    EXPECT_EQ(standin::state.followed, (std::vector<int>{2, 0, 3, 4, 5, 6, 7, 8}));
    // A rescan forgets all the followed sticks, so each has to be opened again afterwards.
    stick_rescan();
    EXPECT_TRUE(standin::state.followed.empty());
}

}  // namespace

namespace {

// A hat whose up button is on another stick ("button-joystick"): the
// throttle's coolie hat and the stick's button 4, each stick followed,
// lost and found on its own.
class button_on_another_stick : public scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_test::SetUp();
        stick_and_throttle();
        // Hat 2 is read from the throttle and button 4 from the stick. Forward sends KeyA, or KeyB
        // while that button is held.
        write("p.ini", "[Coolie]\njoystick Throttle\nhat 2\nfwd KeyA\nbutton 4\nbutton-joystick Stick\nup-fwd KeyB\n");
    }
    // The place in the device list is the id: the stick is joystick 0 and the throttle joystick 1.
    standin::device& stick_device() { return standin::state.devices[0]; }
    standin::device& throttle() { return standin::state.devices[1]; }
    // Hands back the key events since it was last asked and empties the record, so each check sees
    // only what its own passes sent.
    std::vector<std::string> take_sent() {
        std::vector<std::string> events = sent_events();
        standin::state.sent.clear();
        return events;
    }
};

TEST_F(button_on_another_stick, its_loss_lets_the_layer_go_and_its_return_brings_it_back) {
    captured c;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
    // The throttle is found first in spite of its higher id, because the hat's stick comes before
    // the stick of its button.
    EXPECT_EQ(c.out, "Found joystick 1 Throttle with 40 buttons and POV\nFound joystick 0 Stick with 8 buttons and POV\n");
    // The throttle's own button 4 is no up button of the hat.
    throttle().report.hat[1] = 0;
    throttle().report.buttons.set(3);
    loop_passes(0);
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"down KeyA"}));
    stick_device().report.buttons.set(3);
    loop_passes(0);
    // The old key goes up before the new one goes down, so KeyA and KeyB are not held together
    // when the layer changes.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyA", "down KeyB"}));
    // The stick unplugged with its button held: at its first failed reading
    // the layer goes, as if the button were let go.
    stick_device().read_result = JOYERR_UNPLUGGED;
    loop_passes(0);
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyB", "down KeyA"}));
    // 1200 ms is past the whole second that makes the stick lost. The layer went at the first
    // failed reading, so the loss itself moves no key.
    c = loop_passes(1200);
    EXPECT_EQ(c.err, "Lost joystick 0 Stick, looking for it again\n");
    EXPECT_TRUE(take_sent().empty());
    // Back with the button still held: the layer with it.
    stick_device().read_result = JOYERR_NOERROR;
    // 1300 ms is longer than the second between two searches, so one of them falls within these
    // passes and finds the stick.
    c = loop_passes(1300);
    EXPECT_EQ(c.out, "Found joystick 0 Stick with 8 buttons and POV\n");
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyA", "down KeyB"}));
    // The hat's own stick unplugged lets every key of the hat go.
    throttle().read_result = JOYERR_UNPLUGGED;
    loop_passes(0);
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyB"}));
    // The hat's record of held keys must be empty too, not only the event sent, or a later release
    // would send KeyB up again.
    EXPECT_EQ(run.holds[0].held_names.count, 0);
}

TEST_F(button_on_another_stick, a_press_and_a_release_while_the_hat_rests_move_nothing_but_the_layer) {
    captured c;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
    stick_device().report.buttons.set(3);
    loop_passes(0);
    EXPECT_TRUE(take_sent().empty());  // the coolie centred, and no "up" value
    throttle().report.hat[1] = 0;
    loop_passes(0);
    // The button was already held when the hat moved, so KeyB comes at once, with no KeyA before
    // it.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"down KeyB"}));
    stick_device().report.buttons.reset(3);
    loop_passes(0);
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyB", "down KeyA"}));
}

TEST_F(button_on_another_stick, a_saved_profile_takes_a_followed_stick_at_once_and_another_at_the_next_start) {
    captured c;
    ASSERT_EQ(run_with_args(start_up, {"hatkeys", "p.ini"}, c), 1) << c.err;
    throttle().report.hat[1] = 0;
    // Button 4 of the throttle is held from here on but means nothing yet, since the profile still
    // names the stick for its button.
    throttle().report.buttons.set(3);
    loop_passes(0);
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"down KeyA"}));
    // Onto the throttle, which the run follows: the throttle's button 4,
    // held, is the layer at once.
    write("p.ini", "[Coolie]\njoystick Throttle\nhat 2\nfwd KeyA\nbutton 4\nbutton-joystick Throttle\nup-fwd KeyB\n");
    // The saved file is noticed through the wait: it ends after 2 ms with files_changed, and the
    // profile is read again within the 300 ms of passes.
    standin::state.early_wakes.push_back({2, wake_cause::files_changed});
    c = loop_passes(300);
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyA", "down KeyB"}));
    // Past the last button of the stick it names: refused, naming that stick.
    write("p.ini", "[Coolie]\njoystick Throttle\nhat 2\nfwd KeyA\nbutton 9\nbutton-joystick Stick\nup-fwd KeyB\n");
    standin::state.early_wakes.push_back({2, wake_cause::files_changed});
    c = loop_passes(300);
    EXPECT_EQ(c.err, "p.ini: [Coolie]: Joystick 0 Stick has 8 buttons, too few for up button 9; the profile stays as it was\n");
    // The profile from before stays in use, with the throttle's button 4 as its layer, so KeyB
    // remains held and no event is sent.
    EXPECT_TRUE(take_sent().empty());
    // Onto pedals that the run does not follow: told, and the button reads up.
    write("p.ini", "[Coolie]\njoystick Throttle\nhat 2\nfwd KeyA\nbutton 4\nbutton-joystick Pedals\nup-fwd KeyB\n");
    standin::state.early_wakes.push_back({2, wake_cause::files_changed});
    c = loop_passes(300);
    EXPECT_EQ(c.err, "button-joystick Pedals takes effect at the next start; until then its up buttons read up\n");
    // With no followed stick to read it from, the up button counts as released, so the hat, still
    // forward, falls back from KeyB to KeyA.
    EXPECT_EQ(take_sent(), (std::vector<std::string>{"up KeyB", "down KeyA"}));
    // The stick's button 4 was the layer in the first profile. The one in use now names the
    // pedals, so pressing it changes nothing.
    stick_device().report.buttons.set(3);
    loop_passes(0);
    EXPECT_TRUE(take_sent().empty());
}

TEST_F(button_on_another_stick, watch_shows_the_buttons_of_the_stick_of_the_button) {
    stick_device().report.buttons.set(3);
    // The watch runs until it is stopped; after one sleep the stop_loop exception, caught below,
    // ends it.
    standin::state.sleeps_before_stop = 1;
    command_line command;
    command.mode = program_mode::watch;
    command.profile_given = true;
    command.profiles = {"p.ini"};
    captured c = capture([&] {
        try {
            watch_joystick(run, command);
        } catch (const standin::stop_loop&) {
        }
    });
    // The text up to the first carriage return is the heading; what follows is the line that the
    // watch writes over again and again.
    EXPECT_EQ(c.out.substr(0, c.out.find('\r')),
              "Watching joystick 1 Throttle with 40 buttons and 2 POVs; Ctrl+C stops\n"
              "Watching joystick 0 Stick with 8 buttons and 2 POVs; Ctrl+C stops\n");
    // The stick shows its buttons only, because no hat is read from it, while the throttle shows
    // hat 2 with the name of its section. Bit 3 of the report is shown as button 4.
    EXPECT_NE(c.out.find("\rThrottle: hat 2 [Coolie] centre, buttons held: none | Stick: buttons held: 4"), std::string::npos)
        << c.out;
}

// One start with the hat on the throttle and button 4 on the stick: the devices plugged in,
// whether --wait is given, and what start_up returns and writes.
struct button_stick_start {
    const char* name;
    std::vector<standin::device> sticks;
    bool waiting;
    int result;
    std::string out;
    std::string err;
};

// A missing stick ends the start with 0, or is waited for with --wait and gives 1. A stick that is
// there with 3 buttons is announced and then refused for button 4. The control byte in a name is
// written out as text in both streams, so it cannot act on the terminal. A stick without a hat is
// taken for its button, and its "Found" line leaves out "and POV".
const button_stick_start button_stick_starts[] = {
    {"the_stick_of_the_button_missing",
     {stick(JOYCAPS_HASPOV, 40, "Throttle")}, false, 0, "Found joystick 0 Throttle with 40 buttons and POV\n",
     "16 16\nCan't find joystick Stick with 4 buttons!\n"},
    {"waited_for",
     {stick(JOYCAPS_HASPOV, 40, "Throttle")}, true, 1, "Found joystick 0 Throttle with 40 buttons and POV\n",
     "16 16\nNo joystick Stick with 4 buttons yet: waiting for it\n"},
    {"with_too_few_buttons",
     {stick(JOYCAPS_HASPOV, 3, "Stick"), stick(JOYCAPS_HASPOV, 40, "Throttle")}, false, 0,
     "Found joystick 1 Throttle with 40 buttons and POV\nFound joystick 0 Stick with 3 buttons and POV\n",
     "16 16\n16 16\nJoystick 0 Stick has 3 buttons, too few for up button 4\n"},
    {"with_too_few_buttons_and_control_characters_in_its_name",
     {stick(JOYCAPS_HASPOV, 3, "Stick \x1b[2J"), stick(JOYCAPS_HASPOV, 40, "Throttle")}, false, 0,
     "Found joystick 1 Throttle with 40 buttons and POV\nFound joystick 0 Stick \\x1b[2J with 3 buttons and POV\n",
     "16 16\n16 16\nJoystick 0 Stick \\x1b[2J has 3 buttons, too few for up button 4\n"},
    // The stick of a button needs no hat.
    {"a_stick_without_a_hat",
     {stick(0, 8, "Stick"), stick(JOYCAPS_HASPOV, 40, "Throttle")}, false, 1,
     "Found joystick 1 Throttle with 40 buttons and POV\nFound joystick 0 Stick with 8 buttons\n", "0 16\n16 16\n"},
};

// GoogleTest calls this to show a parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const button_stick_start& c, std::ostream* os) { *os << c.name; }

class button_stick_at_start : public scratch_folder_test, public testing::WithParamInterface<button_stick_start> {};

TEST_P(button_stick_at_start, is_chosen_by_its_rule_or_says_why_not) {
    const button_stick_start& c = GetParam();
    standin::state.devices = c.sticks;
    standin::state.num_devs = static_cast<UINT>(c.sticks.size());
    // The devices with a hat get two in their reports, since the profile reads hat 2 of the
    // throttle. One whose capabilities are 0 gets none and stays without a hat.
    for (standin::device& d : standin::state.devices) d.report_hats = d.caps ? 2 : 0;
    write("p.ini", "[Coolie]\njoystick Throttle\nhat 2\nfwd KeyA\nbutton 4\nbutton-joystick Stick\nup-fwd KeyB\n");
    captured out;
    std::vector<std::string> args = {"hatkeys", "p.ini"};
    // Put in after the program's name at place 0, so the option comes before the profile's file.
    if (c.waiting) args.insert(args.begin() + 1, "--wait");
    ASSERT_EQ(run_with_args(start_up, args, out), c.result) << out.err;
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.err, c.err);
}

// The row's name becomes part of the test's name, for which GoogleTest allows only letters, digits
// and underscores and wants no name twice. A new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(starts, button_stick_at_start, testing::ValuesIn(button_stick_starts),
                         [](const testing::TestParamInfo<button_stick_start>& p) { return p.param.name; });

}  // namespace
