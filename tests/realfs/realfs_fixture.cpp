#include "realfs/realfs_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "commands/batch.h"
#include "commands/names.h"
#include "dos/dos.h"
#include "host_fs/attributes.h"
#include "host_fs/scan.h"
#include "listing/entry.h"
#include "listing/order.h"
#include "naming/code_page.h"
#include "support/process.h"
#include "support/xattr.h"

namespace realfs {
namespace {

constexpr int BATCH_TIMEOUT_MS = 30000;
// Exit codes of a child that could not set its scenario up.
constexpr int SETUP_FAILED = 90;
constexpr int NOT_LISTED = 91;

void redirect(const std::string& path, int fd) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, fd) < 0) _exit(SETUP_FAILED);
    close(file);
}

// The child's side of run_batch: the machine, the listing, the batch.
[[noreturn]] void batch_child(const scratch_tree& tree, const batch_request& request, int input,
                              const std::string& out_path, const std::string& err_path) {
    setpgid(0, 0);
    if (dup2(input, 0) < 0) _exit(SETUP_FAILED);
    close(input);
    redirect(out_path, 1);
    redirect(err_path, 2);
    const std::string drives = "C=" + tree.path("c") + ";B=" + tree.path("b");
    setenv("TOVA_DRIVES", drives.c_str(), 1);
    unsetenv("TOVA_CURDIRS");
    setenv("COMSPEC", request.comspec.empty() ? TOVACMD_PATH : request.comspec.c_str(), 1);
    if (chdir(tree.path("c/work").c_str()) != 0) _exit(SETUP_FAILED);

    static char program[] = "tova";
    static char* argv[] = {program, nullptr};
    dos_start(1, argv);
    if (request.before_scan) request.before_scan();

    static file_entry records[TABLE_SLOTS];
    static file_entry* table[TABLE_SLOTS];
    for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    set_find_buffer();
    const int16_t last_index = read_directory(table, request.pattern.c_str());
    dirs_to_front(table, last_index);
    sort_dir_part(table, last_index);
    sort_file_part(table, last_index);

    for (const std::string& wanted : request.selected) {
        bool found = false;
        for (int16_t i = 0; i <= last_index; ++i) {
            char name[NAME_WIDTH + 1];
            name_without_blanks(table[i]->name, name);
            if (wanted == name) {
                table[i]->mark = MARK_SELECTED;
                found = true;
            }
        }
        if (!found) {
            dprintf(2, "not listed: %s\n", wanted.c_str());
            _exit(NOT_LISTED);
        }
    }
    if (request.after_scan) request.after_scan();
    run_on_selection(table, last_index, static_cast<int16_t>(request.key), request.pattern.c_str());
    dos_exit(0);
}

}  // namespace

scratch_tree::scratch_tree() : temp_tree("tova-realfs-", support::xattr_scratch_base()) {
    xattrs_ = !root().empty() && support::keeps_user_xattrs(root());
    // Names as the machine started in the child spells them.
    std::string refusal;
    EXPECT_TRUE(host_fs::code_page_from_environment(&refusal)) << refusal;
    make_dir("c");
    make_dir("c/work");
    make_dir("b");
}

int scratch_tree::dos_attr(const std::string& relative) const {
    const std::string full = path(relative);
    host_fs::entry_info info;
    if (!host_fs::stat_entry(full, full.substr(full.rfind('/') + 1), &info)) return -1;
    return info.attr;
}

std::string scratch_tree::dos_name(const std::string& relative) const {
    const std::string full = path(relative);
    const size_t slash = full.rfind('/');
    return host_fs::dos_name_of(full.substr(0, slash), full.substr(slash + 1));
}

batch_result run_batch(const scratch_tree& tree, const batch_request& request) {
    batch_result result;
    const std::string out_path = tree.path("console.out");
    const std::string err_path = tree.path("console.err");
    int input[2];
    if (pipe(input) != 0) {
        result.ended = "no pipe";
        return result;
    }
    // The keys fit the pipe whole, so the writer never waits on the child.
    if (request.input.size() >= 4096 ||
        write(input[1], request.input.data(), request.input.size()) != static_cast<ssize_t>(request.input.size())) {
        close(input[0]);
        close(input[1]);
        result.ended = "input not written";
        return result;
    }
    close(input[1]);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) batch_child(tree, request, input[0], out_path, err_path);
    close(input[0]);
    if (pid < 0) {
        result.ended = "no fork";
    } else {
        const std::optional<int> status = support::wait_bounded(pid, BATCH_TIMEOUT_MS);
        result.ended = status ? support::describe_status(*status) : "timeout";
    }
    result.output = support::read_file(out_path);
    result.errors = support::read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

std::string display_form(const std::string& dos_name) {
    const size_t dot = dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
    base.resize(8, ' ');
    if (ext.empty()) return base + "    ";
    ext.resize(3, ' ');
    return base + "." + ext;
}

}  // namespace realfs
