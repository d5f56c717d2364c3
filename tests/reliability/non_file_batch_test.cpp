// A FIFO in the listing run through a batch: the interpreter refuses it at
// once (TYPE: "Access denied"; COPY finds no system file by its name, as
// DOS's does not: "File not found") and the batch goes on to its end;
// nothing waits for a writer or a reader that never comes.
#include <sys/stat.h>

#include "reliability/reliability_fixture.h"

namespace rel {
namespace {

struct fifo_batch {
    const char* key;
    const char* dialogue;  // after the key: the parameter and the confirmation
    const char* refusal;
};

TEST_F(reliability_test, a_batch_on_a_fifo_is_refused_at_once) {
    const fifo_batch batches[] = {
        {"t", "\nx", "Access denied"},
        {"c", "D:\nx", "File not found"},
        {"u", "D:\nx", "File not found"},
    };
    ASSERT_EQ(mkfifo(tree.path("c/p").c_str(), 0644), 0);
    for (const fifo_batch& b : batches) {
        auto p = start(options());
        ASSERT_TRUE(wait_listings(*p, 1));
        ASSERT_EQ(last_grid_names(p->output()), std::vector<std::string>{"P"});
        const size_t from = p->output_size();
        p->send("\r");  // select P
        p->send(b.key);
        p->send(b.dialogue);
        ASSERT_TRUE(p->wait_for(CLOSING_TEXT, from, 10000))
            << "key " << b.key << ": " << visible(p->output().substr(from));
        const std::string batch = p->output().substr(from);
        EXPECT_NE(batch.find(b.refusal), std::string::npos) << "key " << b.key << ": " << visible(batch);
        p->send("x");
        ASSERT_TRUE(wait_listings(*p, 2));
        EXPECT_EQ(tree.names("d"), std::vector<std::string>{}) << "key " << b.key;
        quit_and_expect_clean_end(*p);
    }
}

}  // namespace
}  // namespace rel
