#include "platform/folder_parents.h"

std::vector<folder_parent> folder_parents(const std::string& path, const std::string& separators) {
    auto is_separator = [&](char c) { return separators.find(c) != std::string::npos; };
    // The root: a drive where a backslash separates, then the separators
    // that follow it (a UNC path's "\\" as well).
    std::size_t root_end = 0;
    if (separators.find('\\') != std::string::npos && path.size() >= 2 && path[1] == ':') root_end = 2;
    while (root_end < path.size() && is_separator(path[root_end])) ++root_end;
    std::string root = path.substr(0, root_end);

    std::vector<std::string> parts;
    for (std::size_t at = root_end; at < path.size();) {
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::string part = path.substr(at, end - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = end + 1;
    }

    std::vector<folder_parent> parents;
    const char separator = separators.empty() ? '/' : separators[0];
    for (std::size_t i = parts.size(); i-- > 0;) {
        std::string folder = root;
        for (std::size_t k = 0; k < i; ++k) {
            if (k > 0) folder += separator;
            folder += parts[k];
        }
        // The current folder, or a drive's own ("C:" alone names none).
        if (i == 0 && (root.empty() || !is_separator(root.back()))) folder += ".";
        parents.push_back({folder, parts[i]});
    }
    return parents;
}
