// Prints every key the profile reader accepts, one a line, for the check
// that --help, the manual page and docs/profile.md show each of them.
#include <iostream>

#include "profile/profile.h"

int main() {
    for (const auto& key : profile_keys()) std::cout << key << '\n';
    return 0;
}
