#include "choice.h"

#include <cstring>

#include "test_support.h"

namespace {

using rule = joystick_choice_rule;

// The form is told by the text alone, and what fits no stricter form is a part of a name: "07" is
// id 7, but "16" and "007" are names. Names are kept in lower case, though only their ASCII
// letters change; paths stay as written.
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
        // No case expects this, so a parser that leaves the count alone when there is no "#" would
        // be caught.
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

TEST(joystick_choice, a_count_must_be_1_to_99) {
    // The last value is too large for 32 bits and must be refused, not wrapped round into the
    // range.
    for (const char* value : {"#", "Stick#", "Stick#0", "Stick#00", "3#100", "#123456789012"}) {
        rule r;
        EXPECT_EQ(parse_joystick_choice(value, r), 0) << value;
    }
}

class choice_match : public program_test {
protected:
    JOYCAPSA caps(WORD mid, WORD pid, const std::string& name) {
        JOYCAPSA jp;
        std::memset(&jp, 0, sizeof jp);
        jp.wMid = mid;
        jp.wPid = pid;
        // A name of MAXPNAMELEN characters or more fills the field and leaves no NUL in it, which
        // one test below needs.
        std::memcpy(jp.szPname, name.data(), std::min<std::size_t>(name.size(), MAXPNAMELEN));
        return jp;
    }
    int matches(const char* value, UINT id, const JOYCAPSA& jp) {
        rule r;
        EXPECT_EQ(parse_joystick_choice(value, r), 1) << value;
        return choice_matches(r, id, jp);
    }
};

TEST_F(choice_match, by_id_usb_ids_name_and_path) {
    standin::device d;
    d.other_name = "Thrustmaster T.16000M FCS";
    d.path = "/dev/input/event7";
    // The described stick stands third, so that its place agrees with the id 2 given to matches.
    standin::devices = {standin::device(), standin::device(), d};
    JOYCAPSA jp = caps(0x044F, 0xB10A, "HID-compliant game controller");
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
    for (const auto& c : cases) EXPECT_EQ(matches(c.value, 2, jp), c.match) << c.value;
}

TEST_F(choice_match, a_name_is_read_no_further_than_its_field) {
    standin::devices = {standin::device()};
    JOYCAPSA jp = caps(1, 1, std::string(MAXPNAMELEN, 'N'));
    // A field without a NUL, followed by more letters in the record.
    std::memcpy(jp.szRegKey, "NNNNXYZ", 8);
    EXPECT_EQ(matches("NNNN", 0, jp), 1);
    EXPECT_EQ(matches(std::string(MAXPNAMELEN, 'n').c_str(), 0, jp), 1);
    // One N more than the field holds: reading on into szRegKey, which starts with N, would make
    // it match.
    EXPECT_EQ(matches((std::string(MAXPNAMELEN, 'N') + "N").c_str(), 0, jp), 0);
    EXPECT_EQ(matches("NXYZ", 0, jp), 0);
    // The length 10 keeps the NUL inside the string; without it the copy would end at "Pad" and
    // nothing would be hidden.
    jp = caps(1, 1, std::string("Pad\0Hidden", 10));
    EXPECT_EQ(matches("Hidden", 0, jp), 0);
}

}  // namespace
