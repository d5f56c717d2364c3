// The parts of the int 21h layer that are plain logic, on the host: the
// split of the command tail and the 64-bit division helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dos/command_tail.h"

extern "C" {
uint64_t __udivdi3(uint64_t n, uint64_t d);
uint64_t __umoddi3(uint64_t n, uint64_t d);
uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder);
int64_t __divdi3(int64_t n, int64_t d);
int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder);
int64_t __moddi3(int64_t n, int64_t d);
}

namespace {

std::vector<std::string> split(const std::string& tail, int max_args = 64) {
    char storage[129];
    char* args[64];
    const int n = split_command_tail(tail.data(), tail.size(), storage, sizeof storage, args, max_args);
    return std::vector<std::string>(args, args + n);
}

using strings = std::vector<std::string>;

struct tail_case {
    std::string tail;
    strings args;
};

TEST(CommandTail, SplitsAtBlanksAndTabsAndKeepsQuotedStretchesWhole) {
    const tail_case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" C", {"C"}},
        {" M =8h", {"M", "=8h"}},
        {" C \">1h\"", {"C", ">1h"}},
        {" C m  2795606294", {"C", "m", "2795606294"}},
        {"\tC\tm\t\t-110081211 ", {"C", "m", "-110081211"}},
        {" \"a b\tc\" d", {"a b\tc", "d"}},
        {" ab\"c d\"e f", {"abc de", "f"}},
        {" \"\" x", {"", "x"}},
        {" \"unclosed quote", {"unclosed quote"}},
        {" a\rb c", {"a"}},
        {std::string(" a\0b", 4), {"a"}},
    };
    for (const tail_case& c : cases) {
        EXPECT_EQ(split(c.tail), c.args) << "tail [" << c.tail << "]";
    }
}

TEST(CommandTail, EndsAtTheGivenLengthEvenWithoutCarriageReturn) {
    const std::string tail = " one two three";
    EXPECT_EQ(split(tail.substr(0, 7)), (strings{"one", "tw"}));
}

TEST(CommandTail, StoresNoMoreArgumentsThanAsked) { EXPECT_EQ(split(" a b c d", 2), (strings{"a", "b"})); }

TEST(CommandTail, FitsTheLongestTailInLengthPlusOneBytes) {
    // 127 one-character arguments and blanks: the worst case for storage.
    std::string tail;
    for (int i = 0; i < 63; ++i) tail += " x";
    tail += " ";
    char storage[128];
    storage[127] = '#';
    char* args[64];
    const int n = split_command_tail(tail.data(), tail.size(), storage, tail.size() + 1, args, 64);
    EXPECT_EQ(n, 63);
    for (int i = 0; i < n; ++i) EXPECT_STREQ(args[i], "x");
}

TEST(CommandTail, NeverWritesPastTheStorage) {
    const std::string tail = " abcdefghij klm";
    char storage[8];
    char guard[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    char* args[4];
    const int n = split_command_tail(tail.data(), tail.size(), storage, sizeof storage, args, 4);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(args[0], "abcdefg");
    for (char c : guard) EXPECT_EQ(c, '#');
}

struct division_case {
    uint64_t n;
    uint64_t d;
};

TEST(Divide64, MatchesTheHardwareOnEdgeCasesAndAtRandom) {
    std::vector<division_case> cases = {
        {0, 1},
        {1, 1},
        {~0ull, 1},
        {~0ull, ~0ull},
        {~0ull, 10},
        {~0ull, 0xFFFFFFFFull},
        {~0ull, 0x100000000ull},
        {~0ull, 0x8000000000000000ull},
        {~0ull, 0x8000000000000001ull},
        {0x8000000000000000ull, ~0ull},
        {0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull},
        {0xFFFFFFFF00000000ull, 0xFFFFFFFFull},
        {0x123456789ABCDEF0ull, 0x12345ull},
        {5, 0x123456789ull},
        {262111744ull * 4031, 4096},
    };
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const int shift_n = static_cast<int>(random() % 64);
        const int shift_d = static_cast<int>(random() % 64);
        const uint64_t n = random() >> shift_n;
        const uint64_t d = (random() >> shift_d) | 1;
        cases.push_back({n, d});
    }
    for (const division_case& c : cases) {
        uint64_t rest = 0;
        ASSERT_EQ(__udivdi3(c.n, c.d), c.n / c.d) << c.n << " / " << c.d;
        ASSERT_EQ(__umoddi3(c.n, c.d), c.n % c.d) << c.n << " % " << c.d;
        ASSERT_EQ(__udivmoddi4(c.n, c.d, &rest), c.n / c.d);
        ASSERT_EQ(rest, c.n % c.d);
    }
}

TEST(Divide64, SignedDivisionTruncatesTowardZero) {
    const int64_t values[] = {
        0, 1, -1, 7, -7, 100, -100, INT64_MAX, INT64_MIN + 1, -9000000000000000000ll, 1000000007, -4294967296ll};
    for (int64_t n : values) {
        for (int64_t d : values) {
            if (d == 0) continue;
            EXPECT_EQ(__divdi3(n, d), n / d) << n << " / " << d;
            EXPECT_EQ(__moddi3(n, d), n % d) << n << " % " << d;
            int64_t rest = 0;
            EXPECT_EQ(__divmoddi4(n, d, &rest), n / d);
            EXPECT_EQ(rest, n % d);
        }
    }
}

}  // namespace
