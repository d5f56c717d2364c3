// A selected file deleted or renamed between the scan and its command: the
// command acts on no other file, the interpreter says what it found, and
// nothing else in either drive changes.
#include <stdio.h>

#include <map>

#include "host_fs/for_tests.h"
#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

struct batch_case {
    const char* key;
    const char* dialogue;   // after the key: parameter or bits, the confirmation, the closing key
    const char* complaint;  // what the interpreter says, "" where nothing runs it
};

const batch_case BATCHES[] = {
    {"t", "\nx", "File not found"},
    {"d", "\nx", "File not found"},
    {"c", "D:\nx", "File not found"},
    {"a", "11x", ""},
    {"u", "D:\nx", ""},
};

enum class vanishing { deleted, renamed };

struct stale_case {
    batch_case batch;
    vanishing how;
};

std::vector<stale_case> stale_cases() {
    std::vector<stale_case> out;
    for (vanishing how : {vanishing::deleted, vanishing::renamed}) {
        for (const batch_case& b : BATCHES) out.push_back({b, how});
    }
    return out;
}

void PrintTo(const batch_case& c, std::ostream* os) { *os << "key " << c.key; }
void PrintTo(const stale_case& c, std::ostream* os) {
    *os << "key " << c.batch.key << (c.how == vanishing::deleted ? ", file deleted" : ", file renamed");
}

class stale_entry : public reliability_test, public ::testing::WithParamInterface<stale_case> {
protected:
    // Runs the batch on the selected entry once it has vanished; the
    // output of the batch from its composed line on.
    std::string run_batch(tova_process& p, const batch_case& b, const std::string& shown_name) {
        const size_t from = p.output_size();
        p.send(b.key);
        p.send(b.dialogue);
        EXPECT_TRUE(p.wait_for(CLOSING_TEXT, from)) << visible(p.output().substr(from));
        const std::string batch = p.output().substr(from);
        p.send("x");
        EXPECT_TRUE(wait_listings(p, 2));
        EXPECT_NE(batch.find(shown_name), std::string::npos) << "the composed line names the shown file";
        return batch;
    }
};

TEST_P(stale_entry, command_acts_on_no_other_file) {
    const stale_case& c = GetParam();
    tree.write("c/keep1.txt", "content of keep1");
    tree.write("c/keep2.txt", "content of keep2");
    tree.write("c/victim.txt", "content of victim");
    tree.write("d/victim.txt", "old copy on D");

    auto p = start(options());
    ASSERT_TRUE(wait_listings(*p, 1));
    ASSERT_EQ(last_grid_names(p->output()), (std::vector<std::string>{"KEEP1.TXT", "KEEP2.TXT", "VICTIM.TXT"}));
    const size_t before_select = p->output_size();
    p->send("66\r");  // select VICTIM.TXT
    ASSERT_TRUE(p->wait_for("\x1b[7;37mVICTIM  .TXT", before_select));

    if (c.how == vanishing::deleted) {
        ASSERT_EQ(remove(tree.path("c/victim.txt").c_str()), 0);
    } else {
        ASSERT_EQ(rename(tree.path("c/victim.txt").c_str(), tree.path("c/moved.txt").c_str()), 0);
    }
    const tree_state before = snapshot(tree.root());
    const std::string batch = run_batch(*p, c.batch, "VICTIM.TXT");

    EXPECT_EQ(tree_difference(before, snapshot(tree.root())), "") << "key " << c.batch.key;
    if (*c.batch.complaint) {
        EXPECT_NE(batch.find(c.batch.complaint), std::string::npos) << visible(batch);
    }
    for (const char* content : {"content of keep1", "content of keep2", "content of victim", "old copy on D"}) {
        EXPECT_EQ(batch.find(content), std::string::npos) << content;
    }
    quit_and_expect_clean_end(*p);
}

INSTANTIATE_TEST_SUITE_P(each_batch, stale_entry, ::testing::ValuesIn(stale_cases()),
                         [](const ::testing::TestParamInfo<stale_case>& info) {
                             return std::string(info.param.how == vanishing::deleted ? "deleted_" : "renamed_") +
                                    info.param.batch.key;
                         });

// The DOS name a vanished file leaves free may pass to another file of the
// directory: a host name that upper-cases to the same 8.3 name, or an
// alias of the same family whose hash value it had pushed on. A command on
// the name shown must still not reach that other file.
struct rival_case {
    const char* what;
    std::string shown_host;  // the selected file, which vanishes
    std::string rival_host;  // the file that may inherit its DOS name
};

// Two long names of one alias family whose hash values collide, so the one
// sorting second is pushed to the next value.
rival_case alias_rivals() {
    std::map<std::string, std::string> by_alias;
    for (int i = 0;; ++i) {
        char name[40];
        snprintf(name, sizeof name, "longname-%d.txt", i);
        const std::string alias = host_fs::alias_for(name, 0);
        auto [it, fresh] = by_alias.try_emplace(alias, name);
        if (!fresh) {
            std::string a = it->second, b = name;
            if (b < a) std::swap(a, b);
            return {"alias", a, b};
        }
    }
}

class rival_name : public reliability_test, public ::testing::WithParamInterface<batch_case> {};

TEST_P(rival_name, command_on_a_vanished_file_does_not_reach_its_rival) {
    const batch_case& b = GetParam();
    for (const rival_case& r : {rival_case{"natural", "README.TXT", "readme.txt"}, alias_rivals()}) {
        SCOPED_TRACE(r.what);
        remove_tree(drive_c());
        remove_tree(drive_d());
        tree.make_dir("c");
        tree.make_dir("d");
        tree.write("c/" + r.shown_host, "content of the shown file");
        tree.write("c/" + r.rival_host, "content of the rival");
        const std::string shown = dos_name(drive_c(), r.shown_host);
        const std::string rival = dos_name(drive_c(), r.rival_host);
        ASSERT_NE(shown, rival);

        auto p = start(options());
        ASSERT_TRUE(wait_listings(*p, 1));
        const std::vector<std::string> listed = last_grid_names(p->output());
        ASSERT_EQ(listed.size(), 2u);
        const size_t index = listed[0] == shown ? 0 : 1;
        ASSERT_EQ(listed[index], shown);
        const size_t before_select = p->output_size();
        p->send(index == 0 ? "\r" : "6\r");
        // The selected look, drawn after the key, not one from before it.
        ASSERT_TRUE(p->wait_for("\x1b[7;37m", before_select));
        remove(tree.path("c/" + r.shown_host).c_str());
        const tree_state before = snapshot(tree.root());

        const size_t from = p->output_size();
        p->send(b.key);
        p->send(b.dialogue);
        ASSERT_TRUE(p->wait_for(CLOSING_TEXT, from));
        const std::string batch = p->output().substr(from);
        p->send("x");
        ASSERT_TRUE(wait_listings(*p, 2));

        EXPECT_EQ(tree_difference(before, snapshot(tree.root())), "")
            << "key " << b.key << " on " << shown << " changed the rival " << r.rival_host;
        EXPECT_EQ(batch.find("content of the rival"), std::string::npos)
            << "key " << b.key << " on " << shown << " typed the rival " << r.rival_host;
        quit_and_expect_clean_end(*p);
    }
}

INSTANTIATE_TEST_SUITE_P(each_batch, rival_name, ::testing::ValuesIn(BATCHES),
                         [](const ::testing::TestParamInfo<batch_case>& info) { return info.param.key; });

}  // namespace
}  // namespace rel
