// The parity key scripts of the DOSBox run (tests/dosbox/parity_cases.h)
// on a real DOS kernel: TOVA.COM on FreeDOS under QEMU, its console on the
// serial port and the keys of a script written all at once, against the
// host's tova on a folder with the same tree. The FAT image is filled from
// the same fixture, the stamps of "." and ".." included, and read back
// with mtools after the run to compare the trees.
//
// Masked as in the DOSBox run: the free-space figure, the interpreter's
// output where a case names it (FreeCOM and tovacmd word DIR and COPY
// each their own way) and the host layer's move home behind a clear.
// Nothing else: a FAT root lists no "." and "..", as the host does not,
// and a directory's size is 0 on both.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../dosbox/fat_image.h"
#include "../dosbox/parity_cases.h"
#include "dos_vocabulary/dos_types.h"
#include "freedos_machine.h"
#include "support/process.h"
#include "support/temp_tree.h"
#include "support/xattr.h"

namespace {

namespace fs = std::filesystem;
using namespace parity;

constexpr int RUN_MS = 30000;

struct kernel {
    const char* name;
    bool dos_211;
};

struct parity_run {
    parity_case c;
    kernel k;
};

void PrintTo(const parity_run& r, std::ostream* out) { *out << r.c.name << (r.k.dos_211 ? " on 2.11" : ""); }

// Every case on the kernel reporting DOS 2.11, the version the program is
// written for; the first screens on FreeDOS's own version as well.
std::vector<parity_run> runs() {
    std::vector<parity_run> all;
    for (const parity_case& c : CASES) all.push_back({c, {"dos211", true}});
    for (const parity_case& c : CASES) {
        const std::string name = c.name;
        if (name == "usage" || name == "quit_color" || name == "type_batch") all.push_back({c, {"freedos", false}});
    }
    return all;
}

// The serial console carries neither an end of input nor a NUL byte
// (FreeDOS's AUX never gives a program one): the scripts that need them
// are read from a file on A: instead, as the DOSBox run reads all.
bool keys_from_file(const parity_case& c) {
    return c.keys.find('\0') != std::string::npos || std::string(c.name) == "end_of_input";
}

// FreeCOM run with /c ends its command's output with a line end of its
// own, which MS-DOS's COMMAND does not write: taken out in front of the
// first escape sequence behind each point where a command is handed over:
// the case's own points, or where it names none (its batches run each
// command right behind the confirmation) each confirmed line.
void drop_freecom_line_end(std::string& text, const std::vector<interpreter_run>& runs) {
    std::vector<std::string> starts;
    for (const interpreter_run& r : runs) starts.push_back(r.after);
    if (runs.empty()) starts = {"no_confirm)y\r\n\r\n", "no_confirm)g\r\n\r\n"};
    std::vector<size_t> ends;
    for (const std::string& start : starts) {
        for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            const size_t end = text.find(ESC, at + start.size());
            if (end != std::string::npos && end >= 2 && text.compare(end - 2, 2, "\r\n") == 0) ends.push_back(end - 2);
        }
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) text.erase(*it, 2);
}

// FreeCOM's COPY names each file ("A.TXT => SUB\A.TXT") where MS-DOS's
// counts them ("1 file(s) copied").
std::vector<interpreter_run> freecom_runs(std::vector<interpreter_run> runs) {
    for (interpreter_run& r : runs) {
        if (r.shows == "copied") r.shows = "=>";
    }
    return runs;
}

// Every entry of the image by its path (as parity_test's tree() names
// host entries), with the content of files.
void image_tree(const fat_image::image& disk, const std::string& dir, std::map<std::string, std::string>* out) {
    for (const fat_image::dir_entry& e : disk.entries(dir)) {
        if (e.name == "." || e.name == ".." || (e.attr & ATTR_VOLUME)) continue;
        const std::string path = dir.empty() ? e.name : dir + "/" + e.name;
        if (e.attr & ATTR_DIRECTORY) {
            (*out)[upper(path)] = "<dir>";
            image_tree(disk, path, out);
        } else {
            (*out)[upper(path)] = disk.mtype(path).output;
        }
    }
}

std::map<std::string, std::string> host_tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = upper(fs::relative(e.path(), root).string());
        entries[name] = e.is_directory() ? "<dir>" : support::read_file(e.path().string());
    }
    return entries;
}

// The fixture onto a hard-disk image, and its "." and ".." stamped as the
// host shows them: "." its folder's, ".." the parent's.
void fill_image(const fat_image::image& disk, const char* label) {
    std::map<std::string, std::string> dir_stamps = {{"", DRIVE_ROOT_STAMP}};
    for (const fixture_entry& e : FIXTURE) {
        if (e.content == nullptr) {
            disk.make_dir(e.path, e.stamp);
            dir_stamps[e.path] = e.stamp;
        } else {
            disk.put_file(e.path, e.content, e.stamp);
        }
    }
    for (const auto& [dir, stamp] : dir_stamps) {
        if (dir.empty()) continue;
        const size_t slash = dir.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : dir.substr(0, slash);
        disk.set_stamp(dir + "/.", stamp);
        disk.set_stamp(dir + "/..", dir_stamps[parent]);
    }
    if (label[0] != 0) disk.set_label(label);
}

void make_folder(const fs::path& c) {
    fs::create_directories(c);
    for (const fixture_entry& e : FIXTURE) {
        if (e.content == nullptr) {
            fs::create_directories(c / e.path);
        } else {
            support::write_file((c / e.path).string(), e.content);
        }
    }
    for (auto it = std::rbegin(FIXTURE); it != std::rend(FIXTURE); ++it)
        dosbox_files::set_stamp(c / it->path, it->stamp);
    dosbox_files::set_stamp(c, DRIVE_ROOT_STAMP);
}

class FreeDosParity : public ::testing::TestWithParam<parity_run> {
protected:
    void SetUp() override {
        const std::string skip = freedos::skip_reason();
        if (!skip.empty()) GTEST_SKIP() << skip;
        tree_ = std::make_unique<support::temp_tree>("tova-freedos-parity-" + std::string(GetParam().c.name) + "-", "",
                                                     support::on_failure::keep);
        work_ = tree_->root();
    }

    std::string run_host(const fs::path& c) const {
        const parity_case& p = GetParam().c;
        support::spawn_options options;
        options.argv = {TOVA_PATH};
        for (const std::string& a : p.args) options.argv.push_back(host_argument(a));
        std::string drives = "TOVA_DRIVES=C=" + c.string();
        if (p.label[0] != 0) drives += "=" + std::string(p.label);
        options.env = support::environment_with({drives, "TZ=UTC"}, {"COMSPEC=", "TOVA_CURDIRS="});
        options.cwd = (p.in_root ? c : c / FIXTURE_DIR).string();
        const support::run_outcome outcome = support::run_program(options, p.keys, RUN_MS);
        EXPECT_TRUE(outcome.status.has_value()) << "tova did not end by itself";
        if (outcome.status) {
            EXPECT_EQ(support::describe_status(*outcome.status), "exit 1");
        }
        return outcome.out;
    }

    std::unique_ptr<support::temp_tree> tree_;
    fs::path work_;
};

TEST_P(FreeDosParity, BothBuildsWriteTheSameBytes) {
    const parity_case& c = GetParam().c;
    const fat_image::image disk = fat_image::image::hard_disk(work_ / "c.img", 40);
    fill_image(disk, c.label);
    const fs::path folder = work_ / "host" / "c";
    make_folder(folder);

    std::string line = "A:\\TOVA.COM";
    for (const std::string& a : c.args) line += " " + a;
    std::vector<std::string> lines;
    if (!c.in_root) lines.push_back("CD \\" + std::string(FIXTURE_DIR));
    lines.push_back(line);
    freedos::boot machine;
    machine.work = work_ / "dos";
    machine.drive_c = disk.file();
    machine.programs = {TOVA_COM_PATH};
    machine.dos_211 = GetParam().k.dos_211;
    machine.timeout_ms = RUN_MS;
    std::string keys = c.keys;
    if (keys_from_file(c)) {
        support::write_file((work_ / "KEYS.TXT").string(), c.keys);
        machine.programs.push_back(work_ / "KEYS.TXT");
        lines.back() += " <A:\\KEYS.TXT";
        keys.clear();
    }
    const freedos::boot_result dos = freedos::run(machine, {{lines, keys}});
    ASSERT_TRUE(dos.ended && dos.steps[0].ran) << freedos::describe(dos);
    const std::string host = run_host(folder);
    std::cout << "[ kernel   ] " << support::visible(dos.version) << "\n";

    EXPECT_EQ(dos.steps[0].errorlevel, 1);
    std::string dos_text = dos.steps[0].output;
    std::string host_text = host;
    drop_home_after_clear(host_text);
    for (std::string* text : {&dos_text, &host_text}) {
        mask_free_space(*text);
        mask_directory_sizes(*text);
    }
    drop_freecom_line_end(dos_text, c.runs);
    mask_interpreter_output(dos_text, freecom_runs(c.runs), "FreeDOS");
    mask_interpreter_output(host_text, c.runs, "host");
    expect_same_stream(dos_text, host_text, c.name, "FreeDOS", work_);

    std::map<std::string, std::string> dos_tree;
    image_tree(disk, "", &dos_tree);
    const auto folder_tree = host_tree(folder);
    EXPECT_EQ(dos_tree, folder_tree) << "the runs left different files";
    for (const auto& [path, content] : c.files) {
        const auto found = dos_tree.find(path);
        ASSERT_NE(found, dos_tree.end()) << path << " missing";
        EXPECT_EQ(found->second, content) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(FreeDos, FreeDosParity, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<parity_run>& info) {
                             return std::string(info.param.c.name) + "_" + info.param.k.name;
                         });

// A hidden file selected in the listing and deleted by a batch: FreeCOM's
// DEL, as DOS's, does not find it by its name and keeps it; so does
// tovacmd, and the two streams agree but for the interpreter's words.
TEST(FreeDosHidden, ASelectedHiddenFileIsKeptAsUnderARealCommand) {
    const std::string skip = freedos::skip_reason();
    if (!skip.empty()) GTEST_SKIP() << skip;
    support::temp_tree tree("tova-freedos-hidden-", "", support::on_failure::keep);
    const fs::path work = tree.root();
    if (!support::keeps_user_xattrs(work.string())) {
        GTEST_SKIP() << "the temporary folder keeps no user extended attributes: no hidden file on the host";
    }
    const char* const stamp = "2020-01-02 03:04:06";
    const fat_image::image disk = fat_image::image::hard_disk(work / "c.img", 40);
    disk.make_dir("WORK", stamp);
    disk.put_file("WORK/A.TXT", "alpha\r\n", stamp);
    disk.put_file("WORK/HID.TXT", "hidden\r\n", stamp);
    disk.set_attributes("WORK/HID.TXT", {"+h"});
    disk.set_stamp("WORK/.", stamp);
    disk.set_stamp("WORK/..", stamp);
    const fs::path c = work / "host" / "c";
    fs::create_directories(c / "WORK");
    support::write_file((c / "WORK" / "A.TXT").string(), "alpha\r\n");
    support::write_file((c / "WORK" / "HID.TXT").string(), "hidden\r\n");
    ASSERT_TRUE(support::write_dosattrib((c / "WORK" / "HID.TXT").string(), "0x22"));
    for (const char* path : {"WORK/A.TXT", "WORK/HID.TXT", "WORK", ""}) dosbox_files::set_stamp(c / path, stamp);

    // ".", "..", A.TXT, HID.TXT: to HID.TXT, select it, delete, no more
    // questions, a key after the closing text, quit.
    const std::string keys = "666\rd\rgxq";
    freedos::boot machine;
    machine.work = work / "dos";
    machine.drive_c = disk.file();
    machine.programs = {TOVA_COM_PATH};
    machine.timeout_ms = RUN_MS;
    const freedos::boot_result dos = freedos::run(machine, {{{"CD \\WORK", "A:\\TOVA.COM"}, keys}});
    ASSERT_TRUE(dos.ended && dos.steps[0].ran) << freedos::describe(dos);

    support::spawn_options options;
    options.argv = {TOVA_PATH};
    options.env = support::environment_with({"TOVA_DRIVES=C=" + c.string(), "TZ=UTC"}, {"COMSPEC=", "TOVA_CURDIRS="});
    options.cwd = (c / "WORK").string();
    const support::run_outcome host = support::run_program(options, keys, RUN_MS);
    ASSERT_TRUE(host.status.has_value()) << "tova did not end by itself";

    const std::vector<interpreter_run> runs = {{"no_confirm)g\r\n\r\n", "", "not found"}};
    std::string dos_text = dos.steps[0].output;
    std::string host_text = host.out;
    drop_home_after_clear(host_text);
    drop_freecom_line_end(dos_text, runs);
    for (std::string* text : {&dos_text, &host_text}) mask_free_space(*text);
    mask_interpreter_output(dos_text, runs, "FreeDOS");
    mask_interpreter_output(host_text, runs, "host");
    // tovacmd's DEL ends with status 1 when it finds nothing, as the host's
    // interpreter does on any failure, and the batch says so; FreeCOM's
    // internal commands, as DOS's, leave the status 0.
    const std::string incomplete = "{{interpreter}}" + ESC + "[0;31mcommand incomplete......\r\n";
    const size_t said = host_text.find(incomplete);
    ASSERT_NE(said, std::string::npos) << "tovacmd's DEL did not fail: " << visible(host_text);
    host_text.erase(said + std::strlen("{{interpreter}}"), incomplete.size() - std::strlen("{{interpreter}}"));
    EXPECT_EQ(host_text, dos_text);

    fat_image::dir_entry kept;
    EXPECT_TRUE(disk.find("WORK/HID.TXT", &kept)) << "FreeCOM deleted the hidden file";
    EXPECT_EQ(support::read_file((c / "WORK" / "HID.TXT").string()), "hidden\r\n") << "tovacmd deleted it";
}

}  // namespace
