// Where a folder that is not there is waited for: the folders above it,
// nearest first, each with the name in it on the way down.
#include "platform/folder_parents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string shown(const std::vector<folder_parent>& parents) {
    std::string out;
    for (const folder_parent& p : parents) out += "[" + p.folder + " " + p.name + "]";
    return out;
}

TEST(folder_parents, each_folder_above_with_the_name_that_leads_down_nearest_first) {
    const struct {
        const char* path;
        const char* separators;
        const char* parents;
    } cases[] = {
        // Linux
        {"profiles", "/", "[. profiles]"},
        {"./profiles", "/", "[. profiles]"},
        {"games/hatkeys/profiles", "/", "[games/hatkeys profiles][games hatkeys][. games]"},
        {"/home/ann/profiles", "/", "[/home/ann profiles][/home ann][/ home]"},
        {"/home//ann/./profiles/", "/", "[/home/ann profiles][/home ann][/ home]"},
        {"../profiles", "/", "[.. profiles][. ..]"},
        {"/profiles", "/", "[/ profiles]"},
        {"/", "/", ""},
        {".", "/", ""},
        {"", "/", ""},
        // A backslash is a name's own character on Linux.
        {"a\\b", "/", "[. a\\b]"},
        // Windows
        {"C:\\Games\\profiles", "\\/", "[C:\\Games profiles][C:\\ Games]"},
        {"C:/Games/profiles", "\\/", "[C:/Games profiles][C:/ Games]"},
        {"profiles\\dcs", "\\/", "[profiles dcs][. profiles]"},
        {"C:profiles\\dcs", "\\/", "[C:profiles dcs][C:. profiles]"},
        {"\\\\server\\share\\profiles", "\\/", "[\\\\server\\share profiles][\\\\server share][\\\\ server]"},
        {"C:\\", "\\/", ""},
        // A colon is no drive on Linux.
        {"C:/x", "/", "[C: x][. C:]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(folder_parents(c.path, c.separators)), c.parents) << c.path;
}

}  // namespace
