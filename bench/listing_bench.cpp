// The listing part of tova's refresh cycle on a directory of 99 entries
// (".", "..", 7 directories, 45 plain 8.3 names, 45 long names of one alias
// family): read_directory through the host machine (Find First/Next with
// each entry's stat and attribute read), then the three ordering steps; and
// the ordering alone. The directory is made once under the build tree (or
// under $TOVA_SCAN_DIRS) as D99, where run_all.sh runs tova itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dos/dos.h"
#include "host_fs/drives.h"
#include "listing/entry.h"
#include "listing/order.h"

namespace {

constexpr int DIRECTORIES = 7;
constexpr int FILES_OF_A_KIND = 45;
constexpr long FIRST_STAMP = 1700000000;  // 2023-11-14

std::string scan_dirs() {
    const char* chosen = std::getenv("TOVA_SCAN_DIRS");
    return chosen != nullptr && chosen[0] != 0 ? chosen : SCAN_DIRS;
}

// Each entry gets its own modification time, as in a directory that grew
// over months, so that no stamp conversion is the same as the one before.
void stamp(const std::string& path, long n) {
    timespec times[2] = {{FIRST_STAMP + n * 3607, 0}, {FIRST_STAMP + n * 3607, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::abort();
}

std::string make_listing_dir() {
    std::string root = scan_dirs();
    mkdir(root.c_str(), 0755);
    std::string final_dir = root + "/D99";
    struct stat st;
    if (stat(final_dir.c_str(), &st) == 0) return final_dir;
    std::string work = final_dir + ".partial";
    std::filesystem::remove_all(work);
    if (mkdir(work.c_str(), 0755) != 0) std::abort();
    long n = 0;
    for (int i = 1; i <= DIRECTORIES; ++i) {
        std::string path = work + "/dir" + std::to_string(i);
        if (mkdir(path.c_str(), 0755) != 0) std::abort();
        stamp(path, n++);
    }
    for (int i = 1; i <= FILES_OF_A_KIND; ++i) {
        for (std::string name :
             {"file" + std::to_string(i) + ".txt", "Long file name " + std::to_string(i) + ".document"}) {
            std::string path = work + "/" + name;
            int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) std::abort();
            std::string content(static_cast<size_t>(n * 37 % 5000), 'x');
            if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
            close(fd);
            stamp(path, n++);
        }
    }
    stamp(work, n);
    if (rename(work.c_str(), final_dir.c_str()) != 0) std::abort();
    return final_dir;
}

struct listing {
    file_entry records[TABLE_SLOTS] = {};
    file_entry* table[TABLE_SLOTS];
    listing() {
        for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    }
};

const char* listing_pattern() {
    make_listing_dir();
    setenv("TOVA_DRIVES", ("S=" + scan_dirs()).c_str(), 1);
    unsetenv("TOVA_CURDIRS");
    host_fs::init_from_environment();
    return "S:\\D99\\*.*";
}

void order(file_entry** table, int16_t last) {
    dirs_to_front(table, last);
    sort_dir_part(table, last);
    sort_file_part(table, last);
}

void refresh_listing(benchmark::State& state) {
    const char* pattern = listing_pattern();
    static listing l;
    int16_t last = -1;
    for (auto _ : state) {
        last = read_directory(l.table, pattern);
        order(l.table, last);
        benchmark::DoNotOptimize(l.records);
    }
    state.counters["entries"] = last + 1;
    if (last + 1 != MAX_ENTRIES) state.SkipWithError("the listing does not hold 99 entries");
}

void listing_order(benchmark::State& state) {
    const char* pattern = listing_pattern();
    static listing scanned;
    static listing work;
    const int16_t last = read_directory(scanned.table, pattern);
    for (auto _ : state) {
        std::memcpy(work.records, scanned.records, sizeof work.records);  // back to host order
        order(work.table, last);
        benchmark::DoNotOptimize(work.records);
    }
    state.counters["entries"] = last + 1;
}

}  // namespace

BENCHMARK(refresh_listing)->Unit(benchmark::kMicrosecond);
BENCHMARK(listing_order)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
