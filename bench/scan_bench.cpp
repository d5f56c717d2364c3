// The first scan of a directory the way tova makes it: Find First and up to
// 98 Find Next, on directories of 1,000 to 1,000,000 entries. The
// directories are made once under the build tree (or under
// $TOVA_SCAN_DIRS) and kept for later runs (and for ls_compare.sh and
// run_all.sh, which time `ls -U` and tova on the same ones).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/dos.h"
#include "host_fs/drives.h"

namespace {

constexpr int TOVA_RESULTS = 99;

// "long": names that need aliases, all of one alias family (the hardest
// case for unique names); "short": plain 8.3 names.
std::string entry_name(bool long_names, long i) {
    char name[64];
    if (long_names) {
        std::snprintf(name, sizeof name, "Report %07ld.text", i);
    } else {
        std::snprintf(name, sizeof name, "%08ld", i);
    }
    return name;
}

std::string scan_dirs() {
    const char* chosen = std::getenv("TOVA_SCAN_DIRS");
    return chosen != nullptr && chosen[0] != 0 ? chosen : SCAN_DIRS;
}

std::string dir_name(bool long_names, long count) {
    // Valid 8.3 names, so that they are their own DOS names.
    return std::string(long_names ? "L" : "S") + std::to_string(count);
}

// Builds the directory under a temporary name and renames it when
// complete, so an interrupted run never leaves a short directory behind.
void make_directory(bool long_names, long count) {
    std::string root = scan_dirs();
    mkdir(root.c_str(), 0755);
    std::string final_dir = root + "/" + dir_name(long_names, count);
    struct stat st;
    if (stat(final_dir.c_str(), &st) == 0) return;
    std::string work = final_dir + ".partial";
    std::filesystem::remove_all(work);
    if (mkdir(work.c_str(), 0755) != 0) std::abort();
    for (long i = 0; i < count; ++i) {
        std::string path = work + "/" + entry_name(long_names, i);
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) std::abort();
        close(fd);
    }
    if (rename(work.c_str(), final_dir.c_str()) != 0) std::abort();
}

void first_scan(benchmark::State& state) {
    bool long_names = state.range(0) != 0;
    long count = state.range(1);
    make_directory(long_names, count);
    setenv("TOVA_DRIVES", ("S=" + scan_dirs()).c_str(), 1);
    unsetenv("TOVA_CURDIRS");
    host_fs::init_from_environment();
    std::string pattern = "S:\\" + dir_name(long_names, count) + "\\*.*";
    dos_find_buffer buffer{};
    int listed = 0;
    for (auto _ : state) {
        dos_set_dta(&buffer);
        listed = 0;
        if (dos_find_first(pattern.c_str(), 0x1E) == 0) {
            do {
                ++listed;
            } while (listed < TOVA_RESULTS && dos_find_next() == 0);
        }
        benchmark::DoNotOptimize(buffer);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["listed"] = listed;
    state.counters["max_rss_kib"] = static_cast<double>(usage.ru_maxrss);
    if (listed != TOVA_RESULTS) state.SkipWithError("fewer entries listed than tova asks for");
}

}  // namespace

BENCHMARK(first_scan)
    ->ArgNames({"long_names", "entries"})
    ->ArgsProduct({{0, 1}, {1000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
