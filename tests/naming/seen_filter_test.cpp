// The filter a read of a folder remembers what it passed over in: a key
// noted is always held ("no" is certain), and at the size a read gives it
// a key never noted is rarely said to be.
#include "naming/seen_filter.h"

#include "gtest/gtest.h"
#include "naming/flat_map_internal.h"

namespace {

TEST(seen_filter, holds_every_key_noted_and_few_others) {
    struct size_case {
        size_t keys;
        double most_wrong;  // share of keys never noted said to be held
    };
    // 16 bits a key where the filter may grow; a million keys fill the
    // largest a read takes to four bits a key.
    for (const size_case& c : {size_case{1000, 0.01}, size_case{100000, 0.01}, size_case{1000000, 0.2}}) {
        SCOPED_TRACE(c.keys);
        host_fs::seen_filter filter(host_fs::seen_filter::size_for(c.keys, 16, 12, 22));
        for (uint64_t k = 0; k < c.keys; ++k) {
            EXPECT_FALSE(filter.may_hold(host_fs::hash_key(k * 2)) && k == 0);
            filter.note(host_fs::hash_key(k * 2));
        }
        for (uint64_t k = 0; k < c.keys; ++k) ASSERT_TRUE(filter.may_hold(host_fs::hash_key(k * 2))) << k;
        // Noting a key again says it may have been noted.
        EXPECT_TRUE(filter.note(host_fs::hash_key(0)));
        size_t wrong = 0;
        for (uint64_t k = 0; k < c.keys; ++k) wrong += filter.may_hold(host_fs::hash_key(k * 2 + 1));
        EXPECT_LT(static_cast<double>(wrong) / static_cast<double>(c.keys), c.most_wrong);
    }
}

}  // namespace
