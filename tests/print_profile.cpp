// Prints what the profile reader makes of a file, every setting and table
// cell in one fixed order and form, so that two files can be compared by
// what they mean rather than by their bytes: the editor's tests compare a
// profile with the editor's save of it, and a profile made by clicks with
// the tables the clicks meant. The first hat comes first, then each section
// after its "[NAME]". A refused file prints "refused LINE: MESSAGE" and exits
// with status 1.
//
//     print_profile FILE
#include <iostream>
#include <string>

#include "core/key_names.h"
#include "core/model.h"
#include "profile/profile.h"

namespace {

std::string keys_text(int mask, const key_chord& names) {
    if (!names.empty()) return chord_text(names);
    std::string letters;
    for (int i = 0; i < total_directions; ++i)
        if (mask & (1 << i)) letters += direction_letters[i];
    return letters;
}

void print_hat(const hat_settings& p) {
    std::cout << "joystick " << (p.joystick_set ? p.joystick_choice : "(first with a hat)") << '\n';
    if (p.hat == 0) {
        std::cout << "hat buttons";
        for (int b : p.hat_buttons) std::cout << ' ' << b;
        std::cout << '\n';
    } else {
        std::cout << "hat " << p.hat << '\n';
    }
    std::cout << "button " << (p.button_no > 0 ? std::to_string(p.button_no) : "none") << '\n';
    const char* centre = p.centre == centre_tap::home ? "home" : p.centre == centre_tap::none ? "none" : "keys ";
    std::cout << "centre " << centre << (p.centre == centre_tap::keys ? chord_text(p.centre_keys) : "") << '\n';
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < total_sectors; ++i) {
            std::string keys = keys_text(p.profile[row][i], p.named[row][i]);
            if (!keys.empty()) std::cout << (row ? "up-" : "") << sector_names[i][1] << ' ' << keys << '\n';
        }
    std::string up = keys_text(p.profile_up, p.named_up);
    if (!up.empty()) std::cout << "up " << up << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: print_profile FILE\n";
        return 2;
    }
    profile_settings p;
    std::string text, error;
    int line = 0;
    if (read_profile_file(argv[1], p, text, error, line) != file_reading::good) {
        std::cout << "refused " << line << ": " << error << '\n';
        return 1;
    }
    std::cout << "mode " << (p.use_extended ? "normal" : "numpad") << '\n';
    std::cout << "debug " << (p.print_log ? "yes" : "no") << '\n';
    std::cout << "poll " << (p.poll_set ? std::to_string(p.poll_interval) : "(not set)") << '\n';
    for (const std::string& program : p.programs) std::cout << "program " << program << '\n';
    // The first hat's tables, also where its lines are no hat (those of a
    // profile whose sections hold every hat), then each section's.
    if (!p.first_hat) std::cout << "(no first hat)\n";
    print_hat(p);
    for (const hat_settings& section : p.sections) {
        std::cout << '[' << section.name << "]\n";
        print_hat(section);
    }
    return 0;
}
