#include "keyboard.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "model.h"

static_assert(sizeof(INPUT) == (sizeof(void*) == 8 ? 40 : 28), "INPUT has the platform's layout");

void send_key(int press, int key) {
    INPUT input;
    std::memset(&input, 0, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = KEYEVENTF_SCANCODE;
    if (run.applying->use_extended) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    if (!press) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.ki.dwExtraInfo = static_cast<ULONG_PTR>(GetMessageExtraInfo());
    if (SendInput(1, &input, sizeof input) == 0) {
        DWORD code = GetLastError();
        std::printf("Error = %d %x\n", static_cast<int>(code), static_cast<unsigned>(code));
        // Into a pipe or a file (a service's log) the runtime would keep the
        // line back until its buffer is full.
        std::fflush(stdout);
    }
}

void press(int key) { send_key(1, key); }

void unpress(int key) { send_key(0, key); }

void update_state(int new_state) {
    if (new_state == run.state) return;
    for (int i = 0; i < total_directions; ++i)
        if (run.state & (1 << i)) unpress(directions[i]);
    for (int i = 0; i < total_directions; ++i) {
        if (new_state & (1 << i)) {
            press(directions[i]);
            if (run.applying->print_log) std::cout << cdir[i];
        }
    }
    // An axis that falls idle gets a tap of its opposite key, which stops
    // games that let a view keep drifting after the key is let go.
    for (int k = 0; k < total_directions; k += 2) {
        int held = (run.state >> k) & 3;
        if (held == 0 || ((new_state >> k) & 3) != 0) continue;
        int tap = held == 1 ? k + 1 : k;
        press(directions[tap]);
        unpress(directions[tap]);
        if (run.applying->print_log) std::cerr << "-" << cdir[tap] << std::endl;
    }
    run.state = new_state;
    if (new_state == 0) {
        press(VK_HOME);
        unpress(VK_HOME);
    }
    if (run.applying->print_log) {
        if (run.state == 0) std::cout << " None";
        std::cout << std::endl;
    }
}

void release_keys() {
    for (int i = 0; i < total_directions; ++i)
        if (run.state & (1 << i)) unpress(directions[i]);
    run.state = 0;
}
