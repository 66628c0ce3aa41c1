/*
 * Builds the wording about choosing a stick from the run, a stick's description and the needs of
 * the hats on it, and returns it without printing. Messages about a followed stick take its index
 * k, which is used on run.sticks without a check and so must be valid. The file that asks for
 * something comes from the helpers of stick_needs as either an empty string or a name ending in a
 * colon and a space, so it is simply put in front. Needs are worked out again from the run's hats
 * on each call, so the text follows the profiles as they are then.
 */
#include "run/stick_messages.h"

#include <string>
#include <vector>

#include "core/model.h"
#include "run/stick_needs.h"

namespace {

// What the stick has, in words of its own after a message: "joystick 0
// Stick has 4 buttons".
std::string buttons_of(int id, const stick_info& info) {
    return "joystick " + std::to_string(id) + " " + info.name + " has " +
           (info.buttons ? std::to_string(info.buttons) + " buttons" : std::string("no buttons"));
}

// An up button past the stick's last, spelt as the e2e cases hold it byte
// for byte.
std::string up_button_too_high(int button) { return "Invalud number of up button " + std::to_string(button); }

// The line after that message at start: what the stick has and which hat
// asks for more, "Joystick 0 Stick has 4 buttons: the up button of
// [Coolie] is one of 1 to 4 (--watch shows their numbers)".
std::string up_button_hint(int id, const stick_info& info, const hat_settings& hat) {
    std::string has = buttons_of(id, info);
    // Only the case changes: buttons_of begins with "joystick", and this makes it start a
    // sentence. Another first word there would be spoilt here.
    has[0] = 'J';
    // Without this a stick with no buttons would be offered the range "1 to 0".
    if (info.buttons == 0) return has + ": " + hat_label(hat) + " can have no up button";
    return has + ": the up button of " + hat_label(hat) + " is one of 1 to " + std::to_string(info.buttons) +
           " (--watch shows their numbers)";
}

// The stick the rule of stick `k` names, or any with the hat: " X52" for a
// rule, "" for none.
std::string named_stick(const run_state& run, int k) {
    const std::string& choice = run.sticks[k].rule.value;
    return choice.empty() ? "" : " " + choice;
}

}  // namespace

std::string too_few_buttons(int id, const stick_info& info, const char* what, int button) {
    return "Joystick " + std::to_string(id) + " " + info.name + " has " + std::to_string(info.buttons) +
           " buttons, too few for " + what + " " + std::to_string(button);
}

std::string too_few_buttons_asked(const run_state& run, int k, const stick_needs& needs, int id,
                                  const stick_info& info) {
    // A tie goes to the up button: hat button 30 with up button 12 names hat button 30, but 12
    // with 12 names up button 12. Past this test needs.button() is therefore the up button.
    if (needs.hat_button > needs.up_button)
        return file_of_hat_button(run, k, needs.hat_button) + too_few_buttons(id, info, "hat button", needs.hat_button);
    // The 0 for the hat keeps asking_file from matching hats, so the file named is one that asks
    // for this up button.
    return asking_file(run, k, 0, needs.button()) + too_few_buttons(id, info, "up button", needs.button());
}

std::string has_no_hat(int id, const stick_info& info, int hat) {
    return "Joystick " + std::to_string(id) + " " + info.name + " has no hat " + std::to_string(hat);
}

std::string service_cannot_show(stick_part part, int number, int id, const std::string& name) {
    // The limit in the text below comes from service_buttons, the constant service_hides_button
    // tests, so the message and the test stay in step.
    std::string what = part == stick_part::hat ? "hat" : "button";
    return "Can't read " + what + " " + std::to_string(number) + " of joystick " + std::to_string(id) + " " + name +
           ": the joystick service shows only its first hat and buttons 1 to " +
           std::to_string(service_buttons) + ", and no HID device of it was found";
}

std::string service_cannot_show_asked(const run_state& run, int k, stick_part part, int number, int id,
                                      const std::string& name) {
    bool hat = part == stick_part::hat;
    // Hat and button numbers overlap, so the one not meant is passed as 0, which asking_file takes
    // as not asked. Hat 2 then never brings up the file of an up button 2.
    return asking_file(run, k, hat ? number : 0, hat ? 0 : number) + service_cannot_show(part, number, id, name);
}

std::string up_button_too_high(int id, const stick_info& info, const hat_settings& h) {
    return button_on_another_stick(h) ? too_few_buttons(id, info, "up button", h.button_no)
                                      : up_button_too_high(h.button_no) + ": " + buttons_of(id, info);
}

std::vector<std::string> up_button_too_high_at_start(const std::string& file, int id, const stick_info& info,
                                                     const hat_settings& h) {
    // One element or two, each a line of its own; the file stands before the first only.
    if (button_on_another_stick(h)) return {file + too_few_buttons(id, info, "up button", h.button_no)};
    return {file + up_button_too_high(h.button_no), up_button_hint(id, info, h)};
}

std::string wanted_hat(const run_state& run, int k) {
    stick_needs needs = needs_of(run, k);
    // Hat buttons come before up buttons, as the search at start leaves up buttons out until a
    // stick is taken: hat buttons up to 8 with up button 12 give "8 buttons". Something must be on
    // stick k, or the up button would still be -1.
    if (needs.hat == 0) return std::to_string(needs.hat_button > 0 ? needs.hat_button : needs.up_button) + " buttons";
    return needs.hat == 1 ? "POV" : "hat " + std::to_string(needs.hat);
}

std::string no_joystick_found(const run_state& run, int k) {
    // An empty rule value means any stick will do, which calls for the plural and no name.
    bool any = run.sticks[k].rule.value.empty();
    return rule_file(run, k) + "Can't find joystick" + (any ? "s" : "") + named_stick(run, k) + " with " +
           wanted_hat(run, k) + "!";
}

std::string waiting_for_joystick(const run_state& run, int k) {
    bool any = run.sticks[k].rule.value.empty();
    return rule_file(run, k) + "No joystick" + named_stick(run, k) + " with " + wanted_hat(run, k) +
           " yet: waiting for " + (any ? "one" : "it");
}

std::string no_stick_to_check(const run_state& run, int k) {
    return "no joystick" + named_stick(run, k) + " with " + wanted_hat(run, k) + " plugged in";
}

std::string no_pov_hint(const run_state& run, int k, int id, const std::string& name) {
    std::string hint;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) {
        // The walk cannot be broken off, so a hint already made turns the later hats away and the
        // first one stands. Hats below 1 are made of buttons and read no POV.
        if (!hint.empty() || h.hat < 1) return;
        std::string where = (path.empty() ? "line " : path + ":") + std::to_string(h.line) + ": ";
        hint = where + hat_label(h) + " reads a POV of joystick " + std::to_string(id) + " " + name +
               ", which has no POV: \"hat buttons F R B L\" in its lines reads four of its " +
               "buttons as a hat (--watch shows their numbers)";
    });
    return hint;
}

std::string both_name_one_stick(const run_state& run, int other, int k, int id) {
    // The second file is written only when it differs: two rules of b.ini give "b.ini: joystick
    // X52 and joystick 0 both name ...", with the file once.
    std::string other_file = file_of_rule(run, other), file = file_of_rule(run, k);
    return other_file + "joystick " + run.sticks[other].rule.value + " and " + (file == other_file ? "" : file) +
           "joystick " + run.sticks[k].rule.value + " both name joystick " + std::to_string(id) + " " +
           run.sticks[other].info.name + ": write one of them in every hat of that stick";
}

std::string found_joystick(int id, const stick_info& info) {
    return "Found joystick " + std::to_string(id) + " " + info.name + " with " + std::to_string(info.buttons) +
           " buttons" + (info.hats > 0 ? " and POV" : "");
}

std::string no_joysticks_found() { return "No joysticks found"; }

std::string hats_shown(int hats) {
    // One hat is "POV", as --list's help names the column.
    if (hats <= 1) return hats ? "POV" : "no POV";
    return std::to_string(hats) + " POVs";
}
