/*
 * Reduces the hats on one followed stick to the highest numbers they ask for, and finds which
 * profile's file asks. Hats and up buttons are walked separately, because a hat's up button may be
 * on another stick than the hat. The file lookups keep the first match in walk order and give an
 * empty string when there is no more than one profile.
 */
#include "run/stick_needs.h"

#include <algorithm>
#include <string>

#include "core/model.h"

stick_needs needs_of(const run_state& run, int k) {
    stick_needs needs;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string&) {
        needs.hat = std::max(needs.hat, h.hat);
        needs.hat_button = std::max(needs.hat_button, highest_hat_button(h));
    });
    each_button_of(run, k, [&](const hat_settings& h, const std::string&) {
        needs.up_button = std::max(needs.up_button, h.button_no);
    });
    return needs;
}

int highest_hat_button(const hat_settings& p) {
    // Starting from 0 makes a hat without buttons ask for none.
    int highest = 0;
    for (int button : p.hat_buttons) highest = std::max(highest, button);
    return highest;
}

std::string asking_file(const run_state& run, int k, int hat, int button) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    auto first_file = [&](bool asks, const std::string& path) {
        if (file.empty() && asks) file = path + ": ";
    };
    // Hats are walked before up buttons, so a hat that matches wins even over an up button of an
    // earlier profile. A number of 0 matches nothing.
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) { first_file(hat && h.hat == hat, path); });
    each_button_of(run, k, [&](const hat_settings& h, const std::string& path) {
        first_file(button && h.button_no == button, path);
    });
    return file;
}

std::string file_of_hat_button(const run_state& run, int k, int button) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    each_hat_of(run, k, [&](const hat_settings& h, const std::string& path) {
        if (file.empty() && highest_hat_button(h) == button) file = path + ": ";
    });
    return file;
}

std::string rule_file(const run_state& run, int k) {
    int hat = needs_of(run, k).hat;
    // With hat 1 in a.ini and hat 2 in b.ini this names b.ini. A highest hat of 0 or 1 asks for
    // nothing here, leaving the file to the steps below.
    std::string file = asking_file(run, k, hat > 1 ? hat : 0);
    if (!file.empty() || run.followed_count == 1 || run.profiles.size() <= 1) return file;
    auto first_file = [&](const hat_settings&, const std::string& path) {
        if (file.empty()) file = path + ": ";
    };
    each_hat_of(run, k, first_file);
    // Reached with effect only when no hat reads the stick and just up buttons are on it.
    each_button_of(run, k, first_file);
    return file;
}

std::string file_of_rule(const run_state& run, int k) {
    if (run.profiles.size() <= 1) return "";
    std::string file;
    each_hat_of(run, k, [&](const hat_settings&, const std::string& path) {
        if (file.empty()) file = path + ": ";
    });
    return file;
}
