// focus_probe: the program's X focus source on its own, for the tests on a
// real X server. Starts the watch as hatkeys does, prints what it said (the
// sentence, or "following"), then one line for every change of focus it
// reports: "focus SHOWN: NAME NAME..." or "focus unknown". Its standard
// input closing ends it; "?" on a line prints the focus now.
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "platform/platform_extras.h"
#include "x_focus.h"

namespace {

void print_focus() {
    const focus_info& f = current_focus();
    if (!f.known) {
        std::cout << "focus unknown" << std::endl;
        return;
    }
    std::cout << "focus " << f.shown << ":";
    for (const std::string& n : f.names) std::cout << " " << n;
    std::cout << std::endl;
}

}  // namespace

int main() {
    std::string why = start_focus_watch();
    std::cout << (why.empty() ? "following" : why) << std::endl;
    print_focus();
    for (;;) {
        pollfd p[2] = {{0, POLLIN, 0}, {linux_x::focus_fd(), POLLIN, 0}};
        if (poll(p, p[1].fd < 0 ? 1 : 2, -1) < 0) return 1;
        if (p[1].revents && linux_x::focus_news()) print_focus();
        if (p[0].revents) {
            std::string line;
            if (!std::getline(std::cin, line)) return 0;
            if (line == "?") print_focus();
        }
    }
}
