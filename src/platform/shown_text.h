// Text from outside the program as a terminal may be given it: a device's
// name, a window's class, a program's or a file's name, a profile's line.
// A terminal acts on control characters (ESC begins sequences that retitle
// it, clear it, move the cursor or write the clipboard; CR and LF let a
// name forge a line of its own), so every one of them is shown as \xNN,
// one for each of its bytes: C0 (0x00 to 0x1f), DEL (0x7f) and C1
// (U+0080 to U+009F, the bytes c2 80 to c2 9f in UTF-8), and every byte that
// is not part of valid UTF-8 (a lone or stray byte, a cut sequence, an
// overlong form, a surrogate, past U+10FFFF). Everything else, UTF-8 above
// all, stays as it is: plain text is unchanged byte for byte.
//
// A backslash stays as it is: every Windows path holds some, and a profile
// named x56.ini must read "profiles\x56.ini". So a name may hold the four
// characters "\x1b" itself and read as one that holds ESC; the terminal acts
// on neither. Text once shown is shown again unchanged, so nothing is
// escaped twice.
#pragma once
#include <string>
#include <string_view>

std::string shown_text(std::string_view text);
