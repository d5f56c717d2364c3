#include "realfs/realfs_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/batch.h"
#include "commands/names.h"
#include "dos/dos.h"
#include "host_fs/host_fs.h"
#include "listing/entry.h"
#include "listing/order.h"

namespace realfs {
namespace {

constexpr char XATTR_NAME[] = "user.DOSATTRIB";
constexpr int BATCH_TIMEOUT_MS = 30000;
// Exit codes of a child that could not set its scenario up.
constexpr int SETUP_FAILED = 90;
constexpr int NOT_LISTED = 91;

// Where scratch trees may go: the temporary folder first, then the build
// folder, for hosts whose temporary file system refuses user attributes.
std::vector<std::string> scratch_candidates() {
    std::vector<std::string> bases{"/tmp"};
#ifdef REALFS_SCRATCH
    bases.emplace_back(REALFS_SCRATCH);
#endif
    return bases;
}

std::string make_scratch(const std::string& base) {
    std::string name = base + "/tova-realfs-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return "";
    char real[PATH_MAX];
    if (realpath(name.c_str(), real) == nullptr) return "";
    return real;
}

bool probe_xattrs(const std::string& dir) {
    const std::string probe = dir + "/probe";
    std::ofstream(probe) << "";
    const bool ok = setxattr(probe.c_str(), XATTR_NAME, "0x20", 4, 0) == 0;
    unlink(probe.c_str());
    return ok;
}

void remove_tree(const std::string& path) {
    std::error_code ignored;
    // Modes inside may have been taken away by a batch.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink()) chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
    }
    std::filesystem::remove_all(path, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string raw_dosattrib(const std::string& path) {
    char value[64];
    const ssize_t n = lgetxattr(path.c_str(), XATTR_NAME, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
}

void walk(const std::string& root, const std::string& relative, tree_state* tree) {
    const std::string full = root + "/" + relative;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) return;
    entry_state& e = (*tree)[relative];
    e.kind = S_ISREG(st.st_mode) ? 'f' : S_ISDIR(st.st_mode) ? 'd' : 'o';
    e.mode = st.st_mode & 07777;
    e.dosattrib = raw_dosattrib(full);
    if (e.kind == 'f') {
        e.content = read_file(full);
        e.mtime = st.st_mtim.tv_sec;
    }
    if (e.kind != 'd') return;
    DIR* dir = opendir(full.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) walk(root, relative + "/" + name, tree);
}

std::string wait_text(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string wait_for(pid_t pid) {
    const long long deadline = now_ms() + BATCH_TIMEOUT_MS;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return wait_text(status);
        if (done < 0 && errno != EINTR) return "lost";
        if (now_ms() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "timeout";
        }
        usleep(2000);
    }
}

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
    setenv("COMSPEC", TOVACMD_PATH, 1);
    if (chdir(tree.path("c/work").c_str()) != 0) _exit(SETUP_FAILED);

    static char program[] = "tova";
    static char* argv[] = {program, nullptr};
    dos_start(1, argv);
    if (request.before_scan) request.before_scan();

    static file_entry records[TABLE_SLOTS];
    static file_entry* table[TABLE_SLOTS];
    for (int i = 0; i < TABLE_SLOTS; ++i) table[i] = &records[i];
    set_find_buffer();
    const int16_t last_index = read_directory(table, "*.*");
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
    run_on_selection(table, last_index, static_cast<int16_t>(request.key));
    dos_exit(0);
}

}  // namespace

std::string describe(const tree_state& tree) {
    std::string text;
    char mode[8];
    for (const auto& [path, e] : tree) {
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(e.mode));
        text += path + " " + e.kind + " " + mode;
        if (!e.dosattrib.empty()) text += " dosattrib=" + e.dosattrib;
        if (e.kind == 'f') text += " mtime=" + std::to_string(e.mtime) + " content=" + visible(e.content);
        text += "\n";
    }
    return text;
}

scratch_tree::scratch_tree() {
    for (const std::string& base : scratch_candidates()) {
        const std::string dir = make_scratch(base);
        if (dir.empty()) continue;
        const bool keeps = probe_xattrs(dir);
        if (root_.empty() || (keeps && !xattrs_)) {
            if (!root_.empty()) remove_tree(root_);
            root_ = dir;
            xattrs_ = keeps;
        } else {
            remove_tree(dir);
        }
        if (xattrs_) break;
    }
    if (root_.empty()) {
        ADD_FAILURE() << "no scratch folder could be made";
        return;
    }
    make_dir("c");
    make_dir("c/work");
    make_dir("b");
}

scratch_tree::~scratch_tree() {
    if (!root_.empty()) remove_tree(root_);
}

void scratch_tree::write(const std::string& relative, const std::string& content, mode_t mode) const {
    const std::string full = path(relative);
    {
        std::ofstream out(full, std::ios::binary);
        out << content;
    }
    ASSERT_EQ(chmod(full.c_str(), mode), 0) << full;
}

void scratch_tree::make_dir(const std::string& relative, mode_t mode) const {
    ASSERT_EQ(mkdir(path(relative).c_str(), mode), 0) << relative;
    ASSERT_EQ(chmod(path(relative).c_str(), mode), 0) << relative;
}

void scratch_tree::set_mtime(const std::string& relative, long long seconds) const {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
}

void scratch_tree::set_dosattrib(const std::string& relative, const std::string& text) const {
    ASSERT_EQ(setxattr(path(relative).c_str(), XATTR_NAME, text.data(), text.size(), 0), 0) << relative;
}

void scratch_tree::remove(const std::string& relative) const {
    ASSERT_EQ(unlink(path(relative).c_str()), 0) << relative;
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

tree_state scratch_tree::snapshot() const {
    tree_state tree;
    walk(root_, "b", &tree);
    walk(root_, "c", &tree);
    return tree;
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
    result.ended = pid < 0 ? "no fork" : wait_for(pid);
    result.output = read_file(out_path);
    result.errors = read_file(err_path);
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

std::string visible(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        switch (c) {
            case 27: text += "\\e"; break;
            case 13: text += "\\r"; break;
            case 10: text += "\\n\n"; break;
            case 7: text += "\\a"; break;
            case '\\': text += "\\\\"; break;
            default:
                if (c < 32 || c >= 127) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    text += hex;
                } else {
                    text += static_cast<char>(c);
                }
        }
    }
    return text;
}

}  // namespace realfs
