/*
 * Turns a "joystick" value into a rule once, then tests devices against that rule. Parsing picks
 * one kind of rule and fills the fields that kind needs; matching switches on the kind. Case is
 * handled in two halves: the rule's name part is lowered when parsed, the device's names when
 * compared.
 */
#include "profile/joystick_rule.h"

#include <algorithm>
#include <cstddef>

#include "platform/ascii_case.h"


namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of s from `at` on, into n.
bool hex4(const std::string& s, std::size_t at, WORD& n) {
    // "01a0" runs through 0, 1 and 26 to 416; four digits reach at most 65535, which a WORD holds.
    // The caller checks the length first, since s[i] has no check here.
    unsigned v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        int d = hex_digit(s[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    n = static_cast<WORD>(v);
    return true;
}

// Names are compared without regard to ASCII case; other bytes as they are.
bool contains(const std::string& name, const std::string& part) {
    return ascii_lowered(name).find(part) != std::string::npos;
}

}  // namespace

bool parse_joystick_choice(const std::string& value, joystick_choice_rule& rule) {
    rule = joystick_choice_rule();
    rule.value = value;
    if (value.empty()) return true;
    std::string base = value;
    std::size_t hash = value.rfind('#');
    // The last "#" counts, and only with nothing but digits after it: "pad#1#2" is "pad#1" with
    // nth 2, while "pad#x" stays whole as a name.
    if (hash != std::string::npos && std::all_of(value.begin() + hash + 1, value.end(), is_digit)) {
        // "#N" ends the value; "#" alone, "#0" or a huge N cannot be meant.
        std::string n = value.substr(hash + 1);
        if (n.empty() || n.size() > 2 || n == "0" || n == "00") return false;
        rule.nth = std::stoi(n);
        base = value.substr(0, hash);
    }
    // Stays the kind when no test below claims the value: "16" is above 15, so it is looked for in
    // names.
    rule.kind = joystick_choice_rule::by_name;
    if (!base.empty() && base.size() <= 2 && std::all_of(base.begin(), base.end(), is_digit) &&
        std::stoi(base) <= 15) {
        rule.kind = joystick_choice_rule::by_id;
        rule.id = static_cast<UINT>(std::stoi(base));
    } else if (base.size() == 9 && base[4] == ':' && hex4(base, 0, rule.mid) && hex4(base, 5, rule.pid)) {
        rule.kind = joystick_choice_rule::by_usb_ids;
    } else if (base.compare(0, 11, "/dev/input/") == 0) {
        rule.kind = joystick_choice_rule::by_path;
        rule.text = base;
    } else {
        rule.text = ascii_lowered(base);
    }
    return true;
}

// Does not look at rule.nth, so "pad#1" and "pad#2" match the same devices.
bool choice_matches(const joystick_choice_rule& rule, int id, const stick_info& info) {
    switch (rule.kind) {
    case joystick_choice_rule::first_with_hat: return true;
    case joystick_choice_rule::by_id: return id >= 0 && static_cast<UINT>(id) == rule.id;
    case joystick_choice_rule::by_usb_ids: return info.vendor == rule.mid && info.product == rule.pid;
    case joystick_choice_rule::by_path:
        // By the node the path leads to, so that /dev/input/by-id links work.
        return !info.path.empty() && info.path == stick_path_of(rule.text);
    case joystick_choice_rule::by_name: return contains(info.name, rule.text) || contains(info.other_name, rule.text);
    }
    return false;
}

void set_stick_rule(followed_stick& stick, const std::string& value) {
    // The result is dropped, so value must already have been accepted.
    parse_joystick_choice(value, stick.rule);
}
