/*
 * Turns the raw bytes of WM_CLASS and /proc, and lists of window ids, into program names and a
 * choice of window, without calling X or reading a file. Nothing is kept between calls, so a
 * result depends on the arguments alone. The X side first settles the window with whose_focus,
 * then names it through read_wm_class and program_file_name.
 */
#include "x_names.h"

#include <algorithm>
#include <cctype>

namespace linux_x {

namespace {

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with_exe(const std::string& arg) {
    if (arg.size() < 4) return false;
    std::string tail = arg.substr(arg.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".exe";
}

// The loaders that start a Windows program: their own name is the same for
// every game.
bool is_wine_loader(const std::string& name) {
    static const char* const loaders[] = {"wine", "wine64", "wine-preloader", "wine64-preloader"};
    return std::find(std::begin(loaders), std::end(loaders), name) != std::end(loaders);
}

// The NUL that ends the last argument adds no empty one after it, but an empty argument in the
// middle is kept, so positions stay true.
std::vector<std::string> arguments(const std::string& cmdline) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < cmdline.size()) {
        size_t end = cmdline.find('\0', start);
        if (end == std::string::npos) end = cmdline.size();
        out.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

wm_class_names read_wm_class(const char* value, size_t size) {
    std::string all(value, size);
    size_t end = all.find('\0');
    wm_class_names out;
    out.instance = all.substr(0, end);
    // For "Navigator", NUL, "firefox", NUL the NULs are at 9 and 17, so 17 - 9 - 1 = 7 characters
    // are taken. Without the second NUL the count is huge and substr stops at the end of the
    // value.
    if (end != std::string::npos) out.klass = all.substr(end + 1, all.find('\0', end + 1) - end - 1);
    return out;
}

std::string program_file_name(const std::string& exe_target, const std::string& cmdline) {
    std::vector<std::string> args = arguments(cmdline);
    if (!args.empty() && ends_with_exe(args[0])) return base_name(args[0]);
    // The link names a file that a package update has replaced since the
    // program started; its name is the same.
    std::string exe = exe_target;
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.erase(exe.size() - deleted.size());
    std::string loader = base_name(exe.empty() && !args.empty() ? args[0] : exe);
    if (is_wine_loader(loader)) {
        // Starts at 1 because the first argument was tested above. If no argument ends in .exe,
        // the loader's own name is the answer.
        for (size_t i = 1; i < args.size(); ++i)
            if (ends_with_exe(args[i])) return base_name(args[i]);
    }
    return loader;
}

focus_owner whose_focus(uint32_t active, uint32_t focus, const std::vector<uint32_t>& focus_line,
                        const std::vector<uint32_t>& active_line) {
    // The root is in neither line: a focus on it is no program's.
    if (focus == no_window || focus == pointer_root || focus_line.empty()) return focus_owner::unknown;
    auto holds = [](const std::vector<uint32_t>& line, uint32_t w) {
        return std::find(line.begin(), line.end(), w) != line.end();
    };
    // Looked for both ways: with focus 7 in the line {7, 5}, active window 5 holds the focus; with
    // focus 3 and the active line {5, 3}, the focus is on the frame around it.
    if (active != no_window && (holds(focus_line, active) || holds(active_line, focus)))
        return focus_owner::active_window;
    return focus_owner::focus_window;
}

}  // namespace linux_x
