// The record of a key event as the Windows keyboard hands it to SendInput.
#include "platform/win/key_input.h"

#include <gtest/gtest.h>

namespace {

TEST(key_input, names_the_key_by_its_scan_code_with_the_flags_of_the_event) {
    const struct {
        WORD scan;
        bool extended, down;
        DWORD flags;
    } cases[] = {
        {0x49, true, true, 0x0009},  {0x49, true, false, 0x000B}, {0x49, false, true, 0x0008},
        {0x49, false, false, 0x000A}, {0x1D, true, true, 0x0009}, {0x45, false, false, 0x000A},
        // A virtual key the layout has no scan code for goes out as scan
        // code 0, without a word.
        {0, true, true, 0x0009},
    };
    for (const auto& c : cases) {
        INPUT in = key_input(c.scan, c.extended, c.down, 0x1234);
        EXPECT_EQ(in.type, INPUT_KEYBOARD);
        EXPECT_EQ(in.ki.wVk, 0);
        EXPECT_EQ(in.ki.wScan, c.scan);
        EXPECT_EQ(in.ki.dwFlags, c.flags) << std::hex << c.scan << " " << c.extended << " " << c.down;
        EXPECT_EQ(in.ki.time, 0u);
        EXPECT_EQ(in.ki.dwExtraInfo, 0x1234u);
    }
}

}  // namespace
