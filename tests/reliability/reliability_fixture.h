// The common ground of the fault scenarios: a temporary tree with drive C:
// (folder c) and drive D: (folder d), tova started on it with the real
// tovacmd beside it, and the texts the checks look for.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/dialogue_texts.h"
#include "support/screen_stream.h"
#include "support/temp_tree.h"
#include "support/tova_process.h"
#include "support/tree_snapshot.h"
#include "support/visible.h"

namespace rel {

using namespace support;

// What the quit key writes last: white, init_seq, the clear.
constexpr char QUIT_TAIL[] = "\x1b[0;37m\x1b[0m\x1b[m\x1b[2J";
using support::dialogue::CLOSING_TEXT;
using support::dialogue::CONFIRM_TEXT;
using support::dialogue::FAILURE_TEXT;
// The end of the title line: every listing's header ends so (a terminal
// may turn the line feed after it into CR LF).
constexpr char HEADER_END[] = "fre\r";

class reliability_test : public ::testing::Test {
protected:
    reliability_test();

    std::string drive_c() const { return tree.path("c"); }
    std::string drive_d() const { return tree.path("d"); }

    // tova on C: and D:, started in C:'s folder or a folder below it.
    tova_options options(const std::string& cwd_below_c = "") const;
    std::unique_ptr<tova_process> start(const tova_options& opts) const;

    // Waits until the output holds `count` listings' headers: the scan of
    // the last one is done and its keys are being read.
    static bool wait_listings(const tova_process& p, size_t count, int timeout_ms = WAIT_MS);
    static size_t count_of(const std::string& text, const std::string& part);

    // Ends the program with the quit key and checks that it ended as the
    // quit key ends it.
    static void quit_and_expect_clean_end(tova_process& p);

    temp_tree tree{"tova-rel-"};
};

// The wait status is a normal exit with the quit key's status 1.
::testing::AssertionResult ended_as_quit(const std::optional<int>& status, const std::string& output);

// The DOS name host_fs gives a host entry.
std::string dos_name(const std::string& host_dir, const std::string& host_name);

}  // namespace rel
