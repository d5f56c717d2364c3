// Each act holds the file it checked: while another thread exchanges the
// listed entry with a file that was never shown (renameat2 RENAME_EXCHANGE,
// in a loop), DEL, REN, COPY over it and running it as a program reach the
// listed file or nothing, a few hundred times each; and a copy into a listed
// folder exchanged with a link to a folder outside every drive never lands
// there.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "support/exchanger.h"
#include "support/process.h"
#include "tovacmd/tovacmd_fixture.h"

namespace {

constexpr int TRIES = 500;
constexpr long long TIME_LIMIT_MS = 60000;
const std::string LISTED = "listed\r\n";
const std::string NEVER_SHOWN = "never shown\r\n";


ino_t inode_of(const std::string& host_path) {
    struct stat st;
    return lstat(host_path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class exchange_race : public tovacmd_test {
protected:
    void SetUp() override {
        tovacmd_test::SetUp();
        outside = base + "/outside";
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        stranger = outside + "/x";
    }

    // The listed entry made afresh, the file never shown beside it outside
    // every drive; the pins of the listing, made before any exchange.
    void prepare(const std::string& listed_content, const std::string& stranger_content, bool scripts) {
        for (const std::string& p : {path("a.txt"), path("b.txt"), stranger}) remove(p.c_str());
        if (scripts) {
            write_script(path("a.txt"), listed_content);
            write_script(stranger, stranger_content);
        } else {
            write_file("a.txt", listed_content);
            support::write_file(stranger, stranger_content);
        }
        stranger_inode = inode_of(stranger);
        pins = pins_of_listing();
    }

    // Runs the command under the exchange loop, the way a batch line runs.
    run_result run_raced(const std::string& text, long* exchanges) {
        run_options options;
        options.extra_env = {pins};
        support::exchanger swaps(path("a.txt"), stranger, support::exchanger::on_failure::go_on);
        const run_result r = run_args({"/c", text}, options);
        swaps.stop();
        *exchanges += swaps.count();
        return r;
    }

    // Where the never-shown file is now: "a.txt", "x", another name, or "" when gone.
    std::string stranger_place() {
        for (const auto& [name, p] :
             {std::pair<std::string, std::string>{"a.txt", path("a.txt")}, {"b.txt", path("b.txt")}, {"x", stranger}}) {
            if (inode_of(p) == stranger_inode) return name;
        }
        return "";
    }
    std::string stranger_content() {
        const std::string place = stranger_place();
        return place == "x" ? support::read_file(stranger) : place.empty() ? "" : read_file(place);
    }

    // Runs the tries, each judged by check; bounded in time.
    template <typename Try>
    void run_tries(Try one_try) {
        const long long deadline = support::now_ms() + TIME_LIMIT_MS;
        long exchanges = 0;
        int acted = 0;
        int tries = 0;
        for (; tries < TRIES && support::now_ms() < deadline; ++tries) {
            if (!one_try(tries, &exchanges, &acted)) return;
        }
        EXPECT_GE(tries, TRIES / 3) << "too few tries in the time given";
        EXPECT_GT(exchanges, tries) << "the entries were hardly exchanged";
        EXPECT_GT(acted, 0) << "the listed file was never reached";
    }

    std::string outside;
    std::string stranger;
    ino_t stranger_inode = 0;
    std::string pins;
};

TEST_F(exchange_race, del_removes_the_listed_file_or_none) {
    run_tries([&](int i, long* exchanges, int* acted) {
        prepare(LISTED, NEVER_SHOWN, false);
        run_raced("del A.TXT", exchanges);
        const std::string place = stranger_place();
        EXPECT_NE(place, "") << "try " << i << ": the file never shown was deleted";
        if (inode_of(path("a.txt")) == 0 || inode_of(stranger) == 0) ++*acted;
        return !HasFailure();
    });
}

TEST_F(exchange_race, ren_renames_the_listed_file_or_none) {
    run_tries([&](int i, long* exchanges, int* acted) {
        prepare(LISTED, NEVER_SHOWN, false);
        run_raced("ren A.TXT B.TXT", exchanges);
        const std::string place = stranger_place();
        EXPECT_TRUE(place == "a.txt" || place == "x") << "try " << i << ": the file never shown is at " << place;
        if (inode_of(path("b.txt")) != 0) ++*acted;
        return !HasFailure();
    });
}

TEST_F(exchange_race, copy_replaces_the_listed_file_or_none) {
    write_file("S.TXT", "copied\r\n");
    run_tries([&](int i, long* exchanges, int* acted) {
        prepare(LISTED, NEVER_SHOWN, false);
        run_raced("copy S.TXT A.TXT", exchanges);
        EXPECT_TRUE(stranger_place() == "a.txt" || stranger_place() == "x")
            << "try " << i << ": the file never shown was replaced";
        EXPECT_EQ(stranger_content(), NEVER_SHOWN) << "try " << i;
        if (read_file("a.txt") == "copied\r\n" || support::read_file(stranger) == "copied\r\n") ++*acted;
        return !HasFailure();
    });
}

TEST_F(exchange_race, go_runs_the_listed_program_or_none) {
    const std::string marker = base + "/ran";
    run_tries([&](int i, long* exchanges, int* acted) {
        remove(marker.c_str());
        prepare("echo listed >> " + marker + "\n", "echo NEVER-SHOWN >> " + marker + "\n", true);
        run_raced("A.TXT", exchanges);
        const std::string ran = support::read_file(marker);
        EXPECT_EQ(ran.find("NEVER-SHOWN"), std::string::npos) << "try " << i << ": a program never shown ran";
        if (ran == "listed\n") ++*acted;
        return !HasFailure();
    });
}

// The listed folder SUB exchanged with a link to a folder outside every
// drive while A.TXT is copied into it.
TEST_F(exchange_race, a_copy_into_a_listed_folder_never_lands_outside) {
    write_file("A.TXT", "copied\r\n");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.c_str(), path("link").c_str()), 0);
    const std::string listing = pins_of_listing();
    run_options options;
    options.extra_env = {listing};
    const long long deadline = support::now_ms() + TIME_LIMIT_MS;
    long exchanges = 0;
    int copied = 0;
    int tries = 0;
    for (; tries < TRIES && support::now_ms() < deadline; ++tries) {
        support::exchanger swaps(path("sub"), path("link"), support::exchanger::on_failure::go_on);
        run_args({"/c", "copy A.TXT SUB"}, options);
        swaps.stop();
        exchanges += swaps.count();
        // Put the folder back where it was listed.
        struct stat st;
        if (lstat(path("sub").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            ASSERT_EQ(renameat2(AT_FDCWD, path("sub").c_str(), AT_FDCWD, path("link").c_str(), RENAME_EXCHANGE), 0);
        }
        ASSERT_EQ(entries("../outside"), std::set<std::string>{}) << "try " << tries << ": the copy landed outside";
        if (remove(path("sub/A.TXT").c_str()) == 0) ++copied;
    }
    EXPECT_GE(tries, TRIES / 3);
    EXPECT_GT(exchanges, tries);
    EXPECT_GT(copied, 0) << "the listed folder was never reached";
}

}  // namespace
