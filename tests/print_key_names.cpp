// Prints the key table, one key a line: its name, its Windows scan code
// (0xE0 in the high byte for a key of the extended flag) and its Linux key
// code; then each alias and the name it stands for. For the check that
// docs/profile.md lists exactly these keys.
#include <cstdio>

#include "core/key_names.h"

int main() {
    for (std::size_t i = 0; i < key_count; ++i) {
        const key_name& k = key_table[i];
        std::printf("key %s 0x%s%02X %d\n", k.name, k.extended ? "E0" : "", k.scan, k.linux_code);
    }
    for (std::size_t i = 0; i < alias_count; ++i) std::printf("alias %s %s\n", key_aliases[i].name, key_aliases[i].key);
    return 0;
}
