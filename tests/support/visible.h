// Bytes made readable for failure messages: escapes named, control and
// high bytes in hex, a line break after each line feed.
#pragma once
#include <string>

namespace support {

// Two byte strings differ exactly when their visible forms differ, so
// comparing the forms compares the bytes.
std::string visible(const std::string& bytes);

}  // namespace support

#define EXPECT_VISIBLE_EQ(actual, expected) EXPECT_EQ(support::visible(actual), support::visible(expected))
