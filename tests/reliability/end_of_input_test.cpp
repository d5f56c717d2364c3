// Input that ends at each kind of read: the program ends as the quit key
// ends it, at once, and never waits or loops on input that cannot come.
#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

struct input_case {
    const char* read;  // the read at which input ends
    const char* keys;  // everything given before the end
    size_t key_count;  // bytes of keys (they may hold a zero)
};

// The first entry of the listing is A.TXT; Enter selects it.
const input_case CASES[] = {
    {"browser key", "", 0},
    {"second code of a cursor key", "\0", 1},
    {"drive letter", "0", 1},
    {"pattern line", "w", 1},
    {"pattern line cut before its end", "wa*", 3},
    {"command word line", ".", 1},
    {"command word line cut before its end", ".typ", 4},
    {"parameter line", "\rt", 2},
    {"parameter line cut before its end", "\rtD:", 4},
    {"confirmation key", "\rt\n", 3},
    {"hidden bit key", "\ra", 2},
    {"read-only bit key", "\ra1", 3},
    {"update target line", "\ru", 2},
    {"closing key after a batch", "\rt\nx", 4},
    {"closing key after a one-off command", "..ver\n", 6},
    {"key after the about line", "@", 1},
};

void PrintTo(const input_case& c, std::ostream* os) { *os << "input ending at the " << c.read; }

class end_of_input : public reliability_test, public ::testing::WithParamInterface<input_case> {};

TEST_P(end_of_input, ends_the_program_as_the_quit_key) {
    const input_case& c = GetParam();
    tree.write("c/a.txt", "alpha\r\n");
    tree.write("c/b.txt", "beta\r\n");
    const tree_state before = snapshot(drive_c());

    auto p = start(options());
    p->send(std::string(c.keys, c.key_count));
    p->close_input();
    const std::optional<int> status = p->wait_exit();
    EXPECT_TRUE(ended_as_quit(status, p->output())) << "input ended at the " << c.read;
    EXPECT_EQ(p->errors(), "");
    // Nothing was confirmed, so nothing changed, except where "x" answered.
    if (std::string(c.keys, c.key_count).find('x') == std::string::npos) {
        EXPECT_EQ(tree_difference(before, snapshot(drive_c())), "");
    }
}

INSTANTIATE_TEST_SUITE_P(each_read, end_of_input, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<input_case>& info) {
                             std::string name;
                             for (const char* c = info.param.read; *c; ++c) {
                                 name += (*c == ' ' || *c == '-') ? '_' : *c;
                             }
                             return name;
                         });

// A line cut by the end of input still counts as typed: the pattern is
// taken and the listing built with it before the program ends.
TEST_F(end_of_input, a_cut_pattern_line_is_still_used) {
    tree.write("c/a.txt", "alpha");
    tree.write("c/b.dat", "beta");
    auto p = start(options());
    p->send("w*.DAT");
    p->close_input();
    const std::optional<int> status = p->wait_exit();
    EXPECT_TRUE(ended_as_quit(status, p->output()));
    EXPECT_EQ(last_grid_names(p->output()), std::vector<std::string>{"B.DAT"});
    EXPECT_NE(p->output().find("C:\\>*.DAT"), std::string::npos);
}

// The confirmed type ran before input ended at the closing key.
TEST_F(end_of_input, a_confirmed_command_runs_before_the_end) {
    tree.write("c/a.txt", "alpha-content");
    auto p = start(options());
    p->send("\rt\nx");
    p->close_input();
    const std::optional<int> status = p->wait_exit();
    EXPECT_TRUE(ended_as_quit(status, p->output()));
    const std::string out = p->output();
    const size_t typed = out.find("alpha-content");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_NE(out.find(CLOSING_TEXT, typed), std::string::npos);
}

}  // namespace
}  // namespace rel
