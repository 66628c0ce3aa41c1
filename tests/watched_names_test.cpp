// The folders the command line's sources give, and the names in each that
// count as a save.
#include "profile/watched_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

class watched_names : public scratch_folder_test {};

TEST_F(watched_names, each_source_gives_its_folder_and_the_names_that_count_there) {
    write("profiles/a.ini", "fwd F\n");
    write("other/b.ini", "fwd F\n");
    const struct {
        const char* what;
        std::vector<std::string> sources;
        bool several;
        std::vector<watched_folder> folders;
    } cases[] = {
        {"one file, no folder", {"p.ini"}, false, {{".", false, {"p.ini"}}}},
        {"one file in a folder", {"other/b.ini"}, false, {{"other", false, {"b.ini"}}}},
        // One path that is a folder but not read as several profiles (the
        // program never starts so): a file by its name in the folder above.
        {"a folder read as one file", {"profiles"}, false, {{".", false, {"profiles"}}}},
        {"a folder of profiles", {"profiles"}, true, {{"profiles", true, {}}}},
        {"two files of one folder, and a folder", {"other/b.ini", "profiles", "other/c.cfg"}, true,
         {{"other", false, {"b.ini", "c.cfg"}}, {"profiles", true, {}}}},
        {"a file in a folder of profiles", {"profiles", "profiles/a.ini"}, true, {{"profiles", true, {"a.ini"}}}},
        {"a folder that is not there is a file", {"gone"}, true, {{".", false, {"gone"}}}},
    };
    for (const auto& c : cases) {
        std::vector<watched_folder> got = watched_folders_of(c.sources, c.several);
        ASSERT_EQ(got.size(), c.folders.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].path, c.folders[i].path) << c.what;
            EXPECT_EQ(got[i].every_ini, c.folders[i].every_ini) << c.what;
            EXPECT_EQ(got[i].names, c.folders[i].names) << c.what;
        }
    }
}

}  // namespace
