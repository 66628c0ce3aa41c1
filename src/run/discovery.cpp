#include "run/discovery.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "profile/joystick_rule.h"
#include "platform/clock.h"
#include "core/model.h"
#include "platform/shown_text.h"
#include "platform/stick.h"

namespace {

// The hat bit of the joystick service's capabilities, which the line of
// each stick looked at shows after them (whatever they hold).
const unsigned service_hat_bit = 16;

// What the joystick service shows of any stick: its first hat, and buttons
// 1 to 32 (while it counts them all).
const int service_hats = 1;
const int service_buttons = 32;

// Calls f(hat, path) for each hat of the run's profiles whose `which`
// (hat_settings::stick or button_stick) is stick `k` (the applying
// profile's before any profile is read), with its profile's file.
template <typename F>
void each_hat_on(run_state& run, int hat_settings::*which, int k, F f) {
    if (run.profiles.empty()) {
        for (const hat_settings& hat : hats_of(*run.applying))
            if (hat.*which == k) f(hat, std::string());
        return;
    }
    each_hat(run.profiles, [&](const hat_settings& hat, const loaded_profile& p) {
        if (hat.*which == k) f(hat, p.path);
    });
}

// Each hat that reads stick `k`; each hat whose up button is on it.
template <typename F>
void each_hat_of(run_state& run, int k, F f) {
    each_hat_on(run, &hat_settings::stick, k, f);
}
template <typename F>
void each_button_of(run_state& run, int k, F f) {
    each_hat_on(run, &hat_settings::button_stick, k, f);
}

// The highest up button of the hats whose up button is on stick `k`: a
// stick with fewer buttons cannot serve them all.
int highest_up_button(run_state& run, int k) {
    int highest = -1;
    each_button_of(run, k, [&](const hat_settings& h, const std::string&) { highest = std::max(highest, h.button_no); });
    return highest;
}

// The highest hat of the hats that read stick `k`: only a stick that has
// it can serve them all. 0 when every one is made of buttons.
int highest_hat(run_state& run, int k) {
    int highest = 0;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string&) { highest = std::max(highest, h.hat); });
    return highest;
}

// The highest button of a hat of buttons, 0 for none: a stick has that hat
// only when it has that button.
int highest_hat_button(const hat_settings& p) {
    int highest = 0;
    for (int button : p.hat_buttons) highest = std::max(highest, button);
    return highest;
}

int highest_hat_button(run_state& run, int k) {
    int highest = 0;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string&) { highest = std::max(highest, highest_hat_button(h)); });
    return highest;
}

// With several profiles, the file of the first whose hat of buttons on
// stick `k` needs `button`, as "b.ini: "; "" with one.
std::string file_of_hat_button(run_state& run, int k, int button) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) {
        if (file.empty() && highest_hat_button(h) == button) file = path + ": ";
    });
    return file;
}

std::string too_few_buttons(int id, const stick_info& info, const char* what, int button) {
    return "Joystick " + std::to_string(id) + " " + info.name + " has " + std::to_string(info.buttons) +
           " buttons, too few for " + what + " " + std::to_string(button);
}

// With several profiles, the file of the first that asks stick `k` for
// `hat` (or with `button`, for that up button) before a message, as
// "b.ini: "; "" with one.
std::string asking_file(run_state& run, int k, int hat, int button = 0) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    auto first_file = [&](bool asks, const std::string& path) {
        if (file.empty() && asks) file = path + ": ";
    };
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) { first_file(hat && h.hat == hat, path); });
    each_button_of(run, k, [&](const hat_settings& h, const std::string& path) {
        first_file(button && h.button_no == button, path);
    });
    return file;
}

// What a stick must have, in the messages of none found: "POV", as they
// have always said, for the first hat; "hat N" for another; the buttons
// when every hat is made of buttons, or when only up buttons are on it.
std::string wanted_hat(run_state& run, int k) {
    int hat = highest_hat(run, k);
    int buttons = highest_hat_button(run, k);
    if (hat == 0) return std::to_string(buttons > 0 ? buttons : highest_up_button(run, k)) + " buttons";
    return hat == 1 ? "POV" : "hat " + std::to_string(hat);
}

// With several profiles, the file before a message of stick `k` not found:
// the first that asks it for its highest hat past the first; with several
// rules, the first whose hat reads it; "" with one profile.
std::string rule_file(run_state& run, int k) {
    std::string file = asking_file(run, k, highest_hat(run, k) > 1 ? highest_hat(run, k) : 0);
    if (!file.empty() || run.followed_count == 1 || run.profiles.size() <= 1) return file;
    auto first_file = [&](const hat_settings&, const std::string& path) {
        if (file.empty()) file = path + ": ";
    };
    each_hat_of(run, k, first_file);
    each_button_of(run, k, first_file);
    return file;
}

// With several profiles, the file of the first hat that reads stick `k`
// by its rule, as "b.ini: "; "" with one.
std::string file_of_rule(run_state& run, int k) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    each_hat_of(run, k, [&](const hat_settings&, const std::string& path) {
        if (file.empty()) file = path + ": ";
    });
    return file;
}

// Whether stick `id` is followed already by another of the run's sticks
// than `k`: each device serves one rule.
int taken_by_another(run_state& run, int k, int id) {
    for (int j = 0; j < run.followed_count; ++j)
        if (j != k && run.sticks[j].joyid == id && !run.sticks[j].lost) return j;
    return -1;
}

// A stick the rule names, that may have the profile's hat, but whose other
// hats cannot be seen: the joystick service alone reads it. And one that
// the rule names but that has too few buttons for a hat of buttons.
struct unseen_hat {
    int id = -1;
    std::string name;
    std::string short_of_buttons;  // why, without its line end; "" for none
    int short_id = -1;             // the stick it speaks of
    // The first stick the rule names that another rule took already, and
    // that rule's followed stick.
    int taken_id = -1;
    int taken_by = -1;
    // The stick the rule names (counting every stick it names) when it has
    // no POV and a hat on it wants one.
    int no_pov_id = -1;
    std::string no_pov_name;
};

std::string service_cannot_show(const char* what, int number, int id, const std::string& name) {
    return "Can't read " + std::string(what) + " " + std::to_string(number) + " of joystick " + std::to_string(id) +
           " " + name + ": the joystick service shows only its first hat and buttons 1 to " +
           std::to_string(service_buttons) + ", and no HID device of it was found";
}

// An up button past the stick's last, spelt as the e2e cases hold it byte
// for byte; of an up button on another stick than its hat's, naming that
// stick.
std::string up_button_too_high(int button) { return "Invalud number of up button " + std::to_string(button); }

// What the stick has instead, in words of its own after it: "joystick 0
// Stick has 4 buttons".
std::string buttons_of(int id, const stick_info& info) {
    return "joystick " + std::to_string(id) + " " + info.name + " has " +
           (info.buttons ? std::to_string(info.buttons) + " buttons" : std::string("no buttons"));
}

// The line after that message at start: what the stick has and which hat
// asks for more, "Joystick 0 Stick has 4 buttons: the up button of
// [Coolie] is one of 1 to 4 (--watch shows their numbers)".
std::string up_button_hint(int id, const stick_info& info, const hat_settings& hat) {
    std::string has = buttons_of(id, info);
    has[0] = 'J';
    if (info.buttons == 0) return has + ": " + hat_label(hat) + " can have no up button";
    return has + ": the up button of " + hat_label(hat) + " is one of 1 to " + std::to_string(info.buttons) +
           " (--watch shows their numbers)";
}

// Hat `h`'s up button past the last of stick `id`, in a line: on another
// stick than the hat's, that stick's count of buttons; else the message of
// old and what the stick has after it (--check, a saved profile).
std::string up_button_too_high(int id, const stick_info& info, const hat_settings& h) {
    return button_on_another_stick(h) ? too_few_buttons(id, info, "up button", h.button_no)
                                      : up_button_too_high(h.button_no) + ": " + buttons_of(id, info);
}

// The same at start, after `file` ("b.ini: " or ""): the message of old,
// and on the next line what the stick has and which hat asks for more.
void say_up_button_too_high(const std::string& file, int id, const stick_info& info, const hat_settings& h) {
    if (button_on_another_stick(h)) {
        std::cerr << shown_text(file + too_few_buttons(id, info, "up button", h.button_no)) << std::endl;
        return;
    }
    std::cerr << shown_text(file + up_button_too_high(h.button_no)) << "\n" << shown_text(up_button_hint(id, info, h))
              << std::endl;
}

void say_service_cannot_show(run_state& run, int k, const char* what, int number, int id, const std::string& name) {
    bool hat = what[0] == 'h';
    std::cerr << shown_text(asking_file(run, k, hat ? number : 0, hat ? 0 : number) +
                            service_cannot_show(what, number, id, name))
              << std::endl;
}

// The joystick the profile's rule names among those with the profile's hat:
// its id, or -1. `loud` prints the capability line of every device looked
// at, as start-up does. `unseen` names the first stick passed over only
// because the joystick service shows none of its hats past the first.
int find_joystick(run_state& run, int k, bool loud, stick_info& info, unseen_hat& unseen) {
    const joystick_choice_rule& rule = run.sticks[k].rule;
    bool by_name = rule.kind == joystick_choice_rule::by_name;
    int hat = highest_hat(run, k);
    int hat_button = highest_hat_button(run, k);
    // "#N" alone counts the sticks with a hat: it names none without one.
    bool names_a_stick = rule.kind != joystick_choice_rule::first_with_hat && !(by_name && rule.text.empty());
    int count = stick_count();
    int matches = 0, named = 0;
    for (int i = 0; i < count; ++i) {
        if (!stick_describe(i, info, by_name)) continue;
        if (loud) std::cerr << info.service_caps << " " << service_hat_bit << std::endl;
        bool is_named = names_a_stick && choice_matches(rule, i, info) && taken_by_another(run, k, i) < 0;
        if (is_named && ++named == rule.nth && info.hats == 0 && hat >= 1) unseen.no_pov_id = i, unseen.no_pov_name = info.name;
        if (info.hats < std::min(hat, 1) || !choice_matches(rule, i, info)) continue;
        int other = taken_by_another(run, k, i);
        if (other >= 0) {
            if (unseen.taken_id < 0) unseen.taken_id = i, unseen.taken_by = other;
            continue;
        }
        if (info.hats < hat) {
            if (info.service_only && unseen.id < 0) unseen.id = i, unseen.name = info.name;
            continue;
        }
        if (info.buttons < hat_button) {
            if (unseen.short_of_buttons.empty()) {
                unseen.short_of_buttons =
                    file_of_hat_button(run, k, hat_button) + too_few_buttons(i, info, "hat button", hat_button);
                unseen.short_id = i;
            }
            continue;
        }
        if (++matches == rule.nth) return i;
    }
    return -1;
}

// true when the stick's buttons serve the up button of every hat that
// reads stick `k`, else false after the message.
bool up_buttons_fit(run_state& run, int k, int id, const stick_info& info) {
    // The first hat whose up button the stick lacks, with its file when
    // there are several profiles.
    const hat_settings* refused = nullptr;
    std::string file;
    each_button_of(run, k, [&](const hat_settings& h, const std::string& path) {
        if (refused || info.buttons >= h.button_no) return;
        refused = &h;
        if (run.profiles.size() > 1) file = path + ": ";
    });
    if (refused) {
        say_up_button_too_high(file, id, info, *refused);
        return false;
    }
    int button = std::max(highest_up_button(run, k), highest_hat_button(run, k));
    if (info.service_only && button > service_buttons) {
        say_service_cannot_show(run, k, "button", button, id, info.name);
        return false;
    }
    return true;
}

// --wait with no joystick yet: the state of a lost one, looked for by the
// same rule from now on.
int wait_for_first_joystick(run_state& run, int k) {
    followed_stick& stick = run.sticks[k];
    std::cerr << shown_text(rule_file(run, k));
    if (stick.joystick_choice.empty()) {
        std::cerr << "No joystick with " << wanted_hat(run, k) << " yet: waiting for one" << std::endl;
    } else {
        std::cerr << "No joystick " << shown_text(stick.joystick_choice) << " with " << wanted_hat(run, k)
                  << " yet: waiting for it" << std::endl;
    }
    stick.lost = true;
    stick.failing = false;
    stick.last_search = now_ms();
    return 1;
}

}  // namespace

// The joystick the rule names, quietly, among the devices that answer a
// reading: its id, or -1. A device the rule would take but that lacks the up
// button is not taken, and neither is any after it. A search that takes
// nothing asks every id: Wine's joystick service reads its list of devices
// again only when asked for an id that has none.
int search_joystick(run_state& run, int k, stick_info& info, std::string& passed_over) {
    const joystick_choice_rule& rule = run.sticks[k].rule;
    bool by_name = rule.kind == joystick_choice_rule::by_name;
    int hat = highest_hat(run, k);
    int up_button = highest_up_button(run, k);
    int hat_button = highest_hat_button(run, k);
    int button = std::max(up_button, hat_button);
    int count = stick_count();
    int matches = 0;
    bool turned_down = false;
    passed_over.clear();
    for (int i = 0; i < count; ++i) {
        if (!stick_describe(i, info, by_name) || turned_down) continue;
        if (info.hats < hat || !choice_matches(rule, i, info) || taken_by_another(run, k, i) >= 0) continue;
        // The buttons first: a device that cannot be taken is not read. A
        // stick that the joystick service alone shows yet is passed over
        // quietly: its HID device comes a moment after it (as Wine's does
        // when a stick is plugged back in).
        bool button_unseen = info.service_only && button > service_buttons;
        if (matches + 1 == rule.nth && (info.buttons < button || button_unseen)) {
            turned_down = true;
            if (info.buttons < button)
                passed_over = hat_button > up_button
                                  ? file_of_hat_button(run, k, hat_button) + too_few_buttons(i, info, "hat button", hat_button)
                                  : asking_file(run, k, 0, button) + too_few_buttons(i, info, "up button", button);
            continue;
        }
        if (stick_answers(i) && ++matches == rule.nth) return i;
    }
    return -1;
}

void take_joystick(run_state& run, int k, int id, const stick_info& info) {
    follow_stick(run, k, id, info);
    run.sticks[k].up_button_checked = true;
    // A stick chosen for a hat of buttons alone may have no hat of its own.
    std::cout << "Found joystick " << id << " " << shown_text(info.name) << " with " << info.buttons << " buttons"
              << (info.hats > 0 ? " and POV" : "") << std::endl;
}

namespace {

// Why a rule that names a stick found none with a POV, when that stick is
// there without one: the first hat on it that reads a POV by its file and
// line, that the stick has none, and that four of its buttons make a hat.
// "" when the stick the rule names is not there or has a hat.
std::string no_pov_hint(run_state& run, int k, const unseen_hat& unseen) {
    if (unseen.no_pov_id < 0) return "";
    std::string hint;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) {
        if (!hint.empty() || h.hat < 1) return;
        std::string where = (path.empty() ? "line " : path + ":") + std::to_string(h.line) + ": ";
        hint = where + hat_label(h) + " reads a POV of joystick " + std::to_string(unseen.no_pov_id) + " " +
               unseen.no_pov_name + ", which has no POV: \"hat buttons F R B L\" in its lines reads four of its " +
               "buttons as a hat (--watch shows their numbers)";
    });
    return hint;
}

// No joystick fits followed stick `k`: the message, and the hint of a stick
// the rule names that has no POV.
void say_none_fits(run_state& run, int k, bool at_start, const unseen_hat& unseen) {
    say_no_joystick_found(run, k, at_start);
    std::string hint = no_pov_hint(run, k, unseen);
    if (!hint.empty()) std::cerr << shown_text(hint) << std::endl;
}

// Chooses stick `k` by its rule, as prepare_joystick tells. `loud`: the
// capability line of each device looked at.
int prepare_stick(run_state& run, int k, bool loud) {
    followed_stick& stick = run.sticks[k];
    stick.joyid = -1;
    stick.info = stick_info();
    stick_info info;
    unseen_hat unseen;
    int id = find_joystick(run, k, loud, info, unseen);
    if (id < 0 && unseen.taken_id >= 0 && !stick.joystick_choice.empty()) {
        // Two rules of the profiles name one stick: each device serves one.
        // With several profiles, each value after its file.
        const followed_stick& other = run.sticks[unseen.taken_by];
        std::string other_file = file_of_rule(run, unseen.taken_by), file = file_of_rule(run, k);
        std::cerr << shown_text(other_file) << "joystick " << shown_text(other.joystick_choice) << " and "
                  << shown_text(file == other_file ? "" : file) << "joystick " << shown_text(stick.joystick_choice)
                  << " both name joystick " << unseen.taken_id << " " << shown_text(other.info.name)
                  << ": write one of them in every hat of that stick" << std::endl;
        return 0;
    }
    if (id < 0) {
        // The stick is there: waiting would not show it better.
        if (unseen.id >= 0) {
            say_service_cannot_show(run, k, "hat", highest_hat(run, k), unseen.id, unseen.name);
            return 0;
        }
        // The stick the rule names has too few buttons: waiting would not
        // give it more. By the first that has them, another may still come.
        bool another_may_come = run.wait_at_start && stick.joystick_choice.empty();
        if (!unseen.short_of_buttons.empty() && !another_may_come) {
            std::cerr << shown_text(unseen.short_of_buttons) << std::endl;
            return 0;
        }
        if (run.wait_at_start) {
            int waiting = wait_for_first_joystick(run, k);
            std::string hint = no_pov_hint(run, k, unseen);
            if (!hint.empty()) std::cerr << shown_text(hint) << std::endl;
            return waiting;
        }
        say_none_fits(run, k, true, unseen);
        return 0;
    }
    take_joystick(run, k, id, info);
    return up_buttons_fit(run, k, id, info) ? 1 : 0;
}

}  // namespace

int choosing_order(const run_state& run, int (&order)[max_sticks]) {
    int count = 0;
    for (bool named : {true, false})
        for (int k = 0; k < run.followed_count; ++k)
            if (run.sticks[k].joystick_choice.empty() != named) order[count++] = k;
    return count;
}

int prepare_joystick(run_state& run) {
    for (int k = 0; k < run.followed_count; ++k) run.sticks[k].joyid = -1;
    int order[max_sticks];
    int count = choosing_order(run, order);
    for (int i = 0; i < count; ++i)
        if (!prepare_stick(run, order[i], i == 0)) return 0;
    return 1;
}

int list_joysticks() {
    int count = stick_count();
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        stick_info info;
        if (!stick_describe(i, info, true)) continue;
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04X:%04X", static_cast<unsigned>(info.vendor),
                      static_cast<unsigned>(info.product));
        std::cout << i << " " << ids << " " << info.buttons << " buttons " << hats_shown(info.hats) << " "
                  << shown_text(info.name);
        if (!info.other_name.empty() && info.other_name != info.name)
            std::cout << " (" << shown_text(info.other_name) << ")";
        if (!info.path.empty()) std::cout << " at " << shown_text(info.path);
        std::cout << std::endl;
        ++listed;
    }
    if (!listed) std::cerr << "No joysticks found" << std::endl;
    return 0;
}

void say_no_joystick_found(run_state& run, int k, bool at_start) {
    const std::string& choice = run.sticks[k].joystick_choice;
    std::cerr << shown_text(rule_file(run, k));
    if (choice.empty()) {
        // At start the message is followed by an empty line, as the e2e
        // cases hold it byte for byte.
        std::cerr << "Can't find joysticks with " << wanted_hat(run, k) << "!" << (at_start ? "\n" : "") << std::endl;
    } else {
        std::cerr << "Can't find joystick " << shown_text(choice) << " with " << wanted_hat(run, k) << "!" << std::endl;
    }
}

void follow_stick(run_state& run, int k, int id, const stick_info& info) {
    run.sticks[k].joyid = id;
    run.sticks[k].info = info;
    stick_open(id);
}

std::string stick_lacks(int id, const stick_info& stick, const hat_settings& p, bool buttons_checked) {
    if (stick.service_only && p.hat > service_hats) return service_cannot_show("hat", p.hat, id, stick.name);
    if (p.hat > stick.hats) return "Joystick " + std::to_string(id) + " " + stick.name + " has no hat " + std::to_string(p.hat);
    int hat_button = highest_hat_button(p);
    if (hat_button > stick.buttons) return too_few_buttons(id, stick, "hat button", hat_button);
    if (stick.service_only && hat_button > service_buttons)
        return service_cannot_show("button", hat_button, id, stick.name);
    if (buttons_checked && !button_on_another_stick(p)) return up_button_lacks(id, stick, p);
    return "";
}

std::string up_button_lacks(int id, const stick_info& stick, const hat_settings& p) {
    if (p.button_no > stick.buttons) return up_button_too_high(id, stick, p);
    if (stick.service_only && p.button_no > service_buttons)
        return service_cannot_show("button", p.button_no, id, stick.name);
    return "";
}

std::string what_the_stick_lacks(run_state& run, const profile_settings& p) {
    for (const hat_settings& hat : hats_of(p)) {
        if (hat.stick < 0) continue;  // its joystick waits for the next start
        const followed_stick& stick = run.sticks[hat.stick];
        if (stick.joyid < 0) continue;  // none followed yet
        // The up button only where it was checked at start: --watch shows
        // every button and needs none.
        std::string lacks = stick_lacks(stick.joyid, stick.info, hat, stick.up_button_checked);
        const followed_stick* button_stick = hat.button_stick >= 0 ? &run.sticks[hat.button_stick] : nullptr;
        if (lacks.empty() && button_on_another_stick(hat) && button_stick && button_stick->joyid >= 0 &&
            button_stick->up_button_checked)
            lacks = up_button_lacks(button_stick->joyid, button_stick->info, hat);
        if (!lacks.empty()) return hat.name.empty() ? lacks : hat_label(hat) + ": " + lacks;
    }
    return "";
}

int stick_to_check(run_state& run, int k, stick_info& info) {
    unseen_hat unseen;
    int id = find_joystick(run, k, false, info, unseen);
    // A stick that a start would stop at, for a hat it cannot show or too
    // few buttons for a hat of buttons: each profile is checked against it.
    int stopped_at = unseen.id >= 0 ? unseen.id : unseen.short_id;
    if (id >= 0 || stopped_at < 0) return id;
    const joystick_choice_rule& rule = run.sticks[k].rule;
    return stick_describe(stopped_at, info, rule.kind == joystick_choice_rule::by_name) ? stopped_at : -1;
}

std::string no_stick_to_check(run_state& run, int k) {
    const std::string& choice = run.sticks[k].joystick_choice;
    return "no joystick" + (choice.empty() ? "" : " " + choice) + " with " + wanted_hat(run, k) + " plugged in";
}

int joystick_by_rule(run_state& run, int k, stick_info& info) {
    unseen_hat unseen;
    int id = find_joystick(run, k, false, info, unseen);
    if (id < 0 && unseen.id >= 0) {
        say_service_cannot_show(run, k, "hat", highest_hat(run, k), unseen.id, unseen.name);
        return -2;
    }
    if (id < 0 && !unseen.short_of_buttons.empty()) {
        std::cerr << shown_text(unseen.short_of_buttons) << std::endl;
        return -2;
    }
    if (id < 0) say_none_fits(run, k, false, unseen);
    return id;
}

std::string hats_shown(int hats) {
    // One hat as the list has always shown it.
    if (hats <= 1) return hats ? "POV" : "no POV";
    return std::to_string(hats) + " POVs";
}
