/*
 * Checks how the value that chooses a joystick becomes a rule, and which sticks that rule accepts.
 * parse_joystick_choice splits the value into a form and a count; choice_matches then compares the
 * form with one stick's id, USB ids, names and path. The first cases look at the parse alone, the
 * choice_match ones parse and match in one step. The last ones check that set_stick_rule and
 * assign_sticks leave the same parsed rule on a followed stick.
 */
#include "profile/joystick_rule.h"

#include <cstring>

#include "test_support.h"
#include "profile/stick_rules.h"

namespace {

using rule = joystick_choice_rule;

// A last "#" with digits after it is the count, 1 when there is none, and the rest decides the
// form: "3#2" is id 3 with count 2, "A#1#2" the name "a#1" with count 2. An id has one or two
// digits and ends at 15, so "16" and "007" are names. Names are kept in small letters, paths in
// their own case.
TEST(joystick_choice, values_parse_into_their_form) {
    const struct {
        const char* value;
        rule::kind_t kind;
        UINT id;
        WORD mid, pid;
        const char* text;
        int nth;
    } cases[] = {
        {"", rule::first_with_hat, 0, 0, 0, "", 1},
        {"0", rule::by_id, 0, 0, 0, "", 1},
        {"15", rule::by_id, 15, 0, 0, "", 1},
        {"07", rule::by_id, 7, 0, 0, "", 1},
        {"3#2", rule::by_id, 3, 0, 0, "", 2},
        {"16", rule::by_name, 0, 0, 0, "16", 1},    // no such id: a part of a name
        {"007", rule::by_name, 0, 0, 0, "007", 1},
        {"044F:B10A", rule::by_usb_ids, 0, 0x044F, 0xB10A, "", 1},
        {"044f:b10a#2", rule::by_usb_ids, 0, 0x044F, 0xB10A, "", 2},
        {"044F:B10", rule::by_name, 0, 0, 0, "044f:b10", 1},
        {"044G:B10A", rule::by_name, 0, 0, 0, "044g:b10a", 1},
        {"/dev/input/event3", rule::by_path, 0, 0, 0, "/dev/input/event3", 1},
        {"/dev/input/by-id/usb-X-event-joystick#2", rule::by_path, 0, 0, 0,
         "/dev/input/by-id/usb-X-event-joystick", 2},
        {"T.16000M", rule::by_name, 0, 0, 0, "t.16000m", 1},
        {"T.16000M#2", rule::by_name, 0, 0, 0, "t.16000m", 2},
        {"Stick#A", rule::by_name, 0, 0, 0, "stick#a", 1},
        {"A#1#2", rule::by_name, 0, 0, 0, "a#1", 2},
        {"#2", rule::by_name, 0, 0, 0, "", 2},
        {"x#99", rule::by_name, 0, 0, 0, "x", 99},
        {"Ünïcode", rule::by_name, 0, 0, 0, "Ünïcode", 1},
    };
    for (const auto& c : cases) {
        rule r;
        // A count that no case expects: where the value has no "#", the parser must write the 1
        // itself.
        r.nth = -5;
        ASSERT_EQ(parse_joystick_choice(c.value, r), 1) << c.value;
        EXPECT_EQ(r.kind, c.kind) << c.value;
        EXPECT_EQ(r.id, c.id) << c.value;
        EXPECT_EQ(r.mid, c.mid) << c.value;
        EXPECT_EQ(r.pid, c.pid) << c.value;
        EXPECT_EQ(r.text, c.text) << c.value;
        EXPECT_EQ(r.nth, c.nth) << c.value;
    }
}

// Digits after the "#" make it a count, which is then refused outside 1 to 99 and not read as part
// of a name. The twelve digits would not fit a 32-bit int, so the range has to hold for a count of
// any length.
TEST(joystick_choice, a_count_must_be_1_to_99) {
    for (const char* value : {"#", "Stick#", "Stick#0", "Stick#00", "3#100", "#123456789012"}) {
        rule r;
        EXPECT_EQ(parse_joystick_choice(value, r), 0) << value;
    }
}

class choice_match : public program_test {
protected:
    stick_info info(WORD vendor, WORD product, const std::string& name, const std::string& other_name = "",
                    const std::string& path = "") {
        stick_info i;
        i.vendor = vendor;
        i.product = product;
        i.name = name;
        i.other_name = other_name;
        i.path = path;
        return i;
    }
    int matches(const char* value, int id, const stick_info& i) {
        rule r;
        EXPECT_EQ(parse_joystick_choice(value, r), 1) << value;
        return choice_matches(r, id, i);
    }
};

// A name value matches as a part of either name, whatever its case. USB ids match in the order
// vendor, product, so the same two swapped match nothing.
TEST_F(choice_match, by_id_usb_ids_name_and_path) {
    stick_info i = info(0x044F, 0xB10A, "HID-compliant game controller", "Thrustmaster T.16000M FCS",
                        "/dev/input/event7");
    const struct {
        const char* value;
        int match;
    } cases[] = {
        {"2", 1},          {"1", 0},
        {"044F:B10A", 1},  {"044f:b10a", 1}, {"044F:B10B", 0}, {"B10A:044F", 0},
        {"game", 1},       {"HID-COMPLIANT", 1}, {"t.16000m fcs", 1}, {"Thrustmaster", 1},
        {"Warthog", 0},    {"controller FCS", 0},  // a part of one name, not of both
        {"/dev/input/event7", 1}, {"/dev/input/event8", 0},
        {"", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(c.value, 2, i), c.match) << c.value;
    // Where sticks have no path, no path names one.
    EXPECT_EQ(matches("/dev/input/event7", 2, info(0x044F, 0xB10A, "Stick")), 0);
}

TEST_F(choice_match, the_service_names_a_stick_no_further_than_its_name_field) {
    // The joystick service's record holds 32 bytes of name, with or without
    // a NUL; the stick's name is what comes before the first NUL.
    standin::state.num_devs = 2;
    standin::state.devices.resize(2);
    standin::state.devices[0].name = std::string(MAXPNAMELEN, 'N');
    // The length, 3 + 1 + 6 = 10, is given because a string made from the literal alone would end
    // at the NUL.
    standin::state.devices[1].name = std::string("Pad\0Hidden", 10);
    stick_info full, cut;
    ASSERT_TRUE(stick_describe(0, full, false));
    ASSERT_TRUE(stick_describe(1, cut, false));
    EXPECT_EQ(full.name, std::string(MAXPNAMELEN, 'N'));
    // One N more than the field holds: it would match only if the name ran on past the field.
    EXPECT_EQ(matches((std::string(MAXPNAMELEN, 'N') + "N").c_str(), 0, full), 0);
    EXPECT_EQ(cut.name, "Pad");
    EXPECT_EQ(matches("Hidden", 1, cut), 0);
}

// A followed stick keeps its value's text for the messages and the rule
// parsed from it, and a stick given another value forgets the rule of the
// one before.
TEST(followed_rule, keeps_the_text_and_its_parse) {
    // One stick takes all the values in turn, so a field left over would show: after "T.16000M#2",
    // "044F:B10A" must have an empty text and the count 1.
    followed_stick stick;
    for (const char* value : {"T.16000M#2", "044F:B10A", "3", "/dev/input/event3", ""}) {
        set_stick_rule(stick, value);
        rule parsed;
        ASSERT_TRUE(parse_joystick_choice(value, parsed)) << value;
        EXPECT_EQ(stick.rule.value, value);
        EXPECT_EQ(stick.rule.kind, parsed.kind) << value;
        EXPECT_EQ(stick.rule.id, parsed.id) << value;
        EXPECT_EQ(stick.rule.mid, parsed.mid) << value;
        EXPECT_EQ(stick.rule.pid, parsed.pid) << value;
        EXPECT_EQ(stick.rule.text, parsed.text) << value;
        EXPECT_EQ(stick.rule.nth, parsed.nth) << value;
    }
}

// The run's sticks get their rules parsed where the profiles give them.
TEST_F(choice_match, each_followed_stick_of_the_profiles_has_its_rule) {
    std::vector<loaded_profile> profiles(1);
    profiles[0].settings.joystick_choice = "Stick#2";
    profiles[0].settings.joystick_set = true;
    profiles[0].settings.sections.emplace_back();
    profiles[0].settings.sections[0].joystick_choice = "044F:0404";
    profiles[0].settings.sections[0].joystick_set = true;
    followed_stick sticks[max_sticks];
    int count = 0;
    std::vector<std::string> unfollowed;
    assign_sticks(profiles, sticks, count, true, unfollowed);
    // Two different rules, the first hat's and the section's, make two followed sticks in that
    // order.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sticks[0].rule.kind, rule::by_name);
    EXPECT_EQ(sticks[0].rule.text, "stick");
    EXPECT_EQ(sticks[0].rule.nth, 2);
    EXPECT_EQ(sticks[1].rule.kind, rule::by_usb_ids);
    EXPECT_EQ(sticks[1].rule.mid, 0x044F);
    EXPECT_EQ(sticks[1].rule.pid, 0x0404);
}

}  // namespace
