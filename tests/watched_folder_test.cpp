// Which names in a watched folder are the run's profiles: what every
// platform's folder watch asks of a changed name.
#include "platform/watched_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(watched_folder, a_folders_ini_files_and_the_files_named_count_and_nothing_else) {
    const watched_folder folder_of_profiles{"profiles", true, {}};
    const watched_folder beside_a_file{".", false, {"my.ini", "Cockpit Profile.cfg"}};
    const struct {
        const watched_folder& folder;
        const char* name;
        bool counts;
    } cases[] = {
        {folder_of_profiles, "a.ini", true},
        {folder_of_profiles, "DCS.INI", true},
        {folder_of_profiles, "x.Ini", true},
        {folder_of_profiles, ".ini", false},  // no name before it: not a profile of the folder
        {folder_of_profiles, "a.ini.txt", false},
        {folder_of_profiles, "a.ini~", false},
        {folder_of_profiles, "a.ini.tmp", false},
        {folder_of_profiles, "hatkeys.log", false},
        {folder_of_profiles, "", false},
        {beside_a_file, "my.ini", true},
        {beside_a_file, "MY.INI", true},  // as Windows names it back
        {beside_a_file, "cockpit profile.CFG", true},
        {beside_a_file, "other.ini", false},  // not a folder of profiles: only the file named
        {beside_a_file, "my.ini.tmp", false},
        {beside_a_file, "my.in", false},
        {beside_a_file, "calls.log", false},
        {beside_a_file, "Cockpit Profile.cfg.bak", false},
    };
    for (const auto& c : cases) EXPECT_EQ(names_a_profile(c.folder, c.name), c.counts) << c.name;
}

}  // namespace
