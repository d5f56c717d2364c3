#include "tovacmd_fixture.h"

#include "dos/posix/host_fs.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int TIMEOUT_MS = 20000;

void make_dir(const std::string& dir) {
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir << ": " << std::strerror(errno);
}

std::vector<std::string> child_env(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = text.rfind("TOVA_", 0) == 0;
        for (const std::string& setting : settings) {
            replaced = replaced || text.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
        }
        if (!replaced) {
            env.push_back(text);
        }
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

}  // namespace

void tovacmd_test::SetUp() {
    char pattern[] = "/tmp/tovacmd-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    root = base + "/c";
    drive_d = base + "/d";
    bin = base + "/bin";
    make_dir(root);
    make_dir(drive_d);
    make_dir(bin);
}

void tovacmd_test::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

running_child tovacmd_test::start(const std::vector<std::string>& args, const run_options& options) {
    std::vector<std::string> settings = {
        "TOVA_DRIVES=C=" + root + ";D=" + drive_d + "=BACKUP",
        "PATH=" + bin + ":/usr/bin:/bin",
        "TZ=UTC",
    };
    // A variable given again replaces the fixture's own.
    for (const std::string& extra : options.extra_env) {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(settings, [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
    }
    settings.insert(settings.end(), options.extra_env.begin(), options.extra_env.end());
    std::vector<std::string> env_texts = child_env(settings);
    std::vector<std::string> arg_texts = {TOVACMD_PATH};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<char*> env = pointers(env_texts);
    std::vector<char*> argv = pointers(arg_texts);
    const std::string cwd = options.cwd.empty() ? root : root + "/" + options.cwd;

    int to_child[2];
    int from_child[2];
    running_child child;
    if (pipe(to_child) != 0 || pipe(from_child) != 0) {
        ADD_FAILURE() << "pipe failed";
        return child;
    }
    const std::string terminal = options.terminal;
    child.pid = fork();
    if (child.pid == 0) {
        if (!terminal.empty()) {
            setsid();
            const int tty = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
            dup2(tty, STDIN_FILENO);
        } else {
            dup2(to_child[0], STDIN_FILENO);
        }
        dup2(from_child[1], STDOUT_FILENO);
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        if (chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    child.input = to_child[1];
    child.output = from_child[0];
    return child;
}

bool tovacmd_test::read_until(running_child* child, const std::string& text, std::string* out) {
    char buffer[4096];
    while (out->find(text) == std::string::npos) {
        pollfd ready = {child->output, POLLIN, 0};
        if (poll(&ready, 1, TIMEOUT_MS) <= 0) {
            return false;
        }
        const ssize_t n = read(child->output, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        out->append(buffer, static_cast<size_t>(n));
    }
    return true;
}

run_result tovacmd_test::finish(running_child* child, const std::string& input) {
    run_result result;
    if (child->input >= 0) {
        signal(SIGPIPE, SIG_IGN);  // a child that stops reading early
        size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = write(child->input, input.data() + done, input.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        close(child->input);
        child->input = -1;
    }
    char buffer[4096];
    for (;;) {
        pollfd ready = {child->output, POLLIN, 0};
        if (poll(&ready, 1, TIMEOUT_MS) == 0) {
            ADD_FAILURE() << "tovacmd still runs after " << TIMEOUT_MS << " ms";
            kill(child->pid, SIGKILL);
            break;
        }
        const ssize_t n = read(child->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(child->output);
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

run_result tovacmd_test::run_args(const std::vector<std::string>& args, const run_options& options) {
    running_child child = start(args, options);
    return finish(&child, options.input);
}

run_result tovacmd_test::run(const std::string& text, const std::string& input) {
    run_options options;
    options.input = input;
    return run_args({"/c", text}, options);
}

std::string tovacmd_test::path(const std::string& relative) const {
    return root + "/" + relative;
}

void tovacmd_test::write_file(const std::string& relative, const std::string& content) {
    std::ofstream out(path(relative), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
}

std::string tovacmd_test::read_file(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool tovacmd_test::exists(const std::string& relative) const {
    struct stat info;
    return lstat(path(relative).c_str(), &info) == 0;
}

std::set<std::string> tovacmd_test::entries(const std::string& relative_dir) const {
    std::set<std::string> names;
    DIR* dir = opendir(relative_dir.empty() ? root.c_str() : path(relative_dir).c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

std::string tovacmd_test::dos_name_of(const std::string& host_name, const std::string& relative_dir) const {
    const std::string dir = relative_dir.empty() ? root : path(relative_dir);
    for (const host_fs::dos_entry& entry : host_fs::list_directory(dir, relative_dir.empty())) {
        if (entry.host_name == host_name) {
            return entry.dos_name;
        }
    }
    ADD_FAILURE() << "no DOS name for " << host_name;
    return {};
}

void tovacmd_test::set_mtime(const std::string& relative, long seconds, long nanoseconds) const {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
}

void tovacmd_test::write_script(const std::string& host_path, const std::string& body) const {
    std::ofstream out(host_path, std::ios::binary);
    out << "#!/bin/sh\n" << body;
    out.close();
    ASSERT_EQ(chmod(host_path.c_str(), 0755), 0);
}

std::vector<std::string> output_lines(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(out.substr(start));
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
