// A folder near the host's path limit, full: the interpreter a batch starts
// is handed the names as they were shown, and it acts on them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "realfs/realfs_fixture.h"
#include "support/process.h"

using namespace realfs;

namespace {

const std::string COMPONENT(200, 'd');
constexpr size_t NAME_ROOM = 16;
constexpr int FILES = 97;  // with "." and "..", the 99 entries a listing holds

TEST(deep_folder, a_batch_types_files_of_a_full_folder_near_the_path_limit) {
    scratch_tree tree;
    ASSERT_FALSE(tree.root().empty());
    std::string relative = "c/work";
    std::string dos_path;
    // As deep as a folder can go with room left for its files' names.
    while (tree.path(relative).size() + COMPONENT.size() + 1 + NAME_ROOM < PATH_MAX) {
        relative += "/" + COMPONENT;
        tree.make_dir(relative);
        const std::string dos_name = tree.dos_name(relative);
        ASSERT_FALSE(dos_name.empty());
        dos_path += (dos_path.empty() ? "" : "\\") + dos_name;
    }
    std::vector<std::string> names;
    for (int i = 0; i < FILES; ++i) {
        const std::string name = "F" + std::to_string(i) + ".TXT";
        tree.write(relative + "/" + name, "content of " + name + "\r\n");
        names.push_back(name);
    }
    ASSERT_GT(tree.path(relative + "/" + names.back()).size(), size_t{PATH_MAX} - COMPONENT.size() - NAME_ROOM);

    batch_request request;
    request.key = 't';
    request.selected = {"F0.TXT", "F57.TXT", "F96.TXT"};
    request.input = "\ng\r";  // no confirming each file, then the closing key
    request.before_scan = [&] {
        if (dos_change_dir(dos_path.c_str()) != 0) _exit(92);
    };
    const batch_result result = run_batch(tree, request);
    EXPECT_TRUE(support::ended_quietly(result.ended, result.errors));
    for (const std::string& name : request.selected) {
        EXPECT_NE(result.output.find("content of " + name + "\r\n"), std::string::npos)
            << name << " not typed: " << support::visible(result.output);
    }
    EXPECT_EQ(result.output.find("command incomplete"), std::string::npos) << support::visible(result.output);
}

}  // namespace
