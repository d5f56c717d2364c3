#include "tovacmd_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "host_fs/attributes.h"
#include "host_fs/for_tests.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "naming/code_page.h"

namespace {

constexpr int TIMEOUT_MS = 20000;

}  // namespace

void tovacmd_test::SetUp() {
    tree = std::make_unique<support::temp_tree>("tovacmd-test-");
    base = tree->root();
    ASSERT_FALSE(base.empty());
    root = base + "/c";
    drive_d = base + "/d";
    bin = base + "/bin";
    tree->make_dir("c");
    tree->make_dir("d");
    tree->make_dir("bin");
    // Names as the interpreter spells them: in the code page the run gives it.
    std::string refusal;
    EXPECT_TRUE(host_fs::code_page_from_environment(&refusal)) << refusal;
}

void tovacmd_test::TearDown() {
    if (ntfs_mounted) {
        EXPECT_EQ(std::system(("umount " + drive_d).c_str()), 0);
        ntfs_mounted = false;
    }
    tree.reset();
    host_fs::use_code_page("ascii");
}

std::string tovacmd_test::mount_ntfs_on_d(const std::string& size) {
    const auto have = [](const char* program) {
        return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
    };
    if (geteuid() != 0) return "mounting ntfs-3g needs root here";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    if (!have("mkntfs") || !have("ntfs-3g")) return "mkntfs or ntfs-3g (Debian ntfs-3g) missing";
    const std::string image = base + "/v.img";
    if (std::system(("truncate -s " + size + " " + image + " && mkntfs -F -Q " + image + " >/dev/null 2>&1").c_str()) !=
        0) {
        return "mkntfs cannot make a volume here";
    }
    if (std::system(("ntfs-3g " + image + " " + drive_d + " >/dev/null 2>&1").c_str()) != 0) {
        return "ntfs-3g cannot mount here";
    }
    ntfs_mounted = true;
    return "";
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
    support::spawn_options spawn;
    spawn.argv = options.run_under;
    spawn.argv.push_back(TOVACMD_PATH);
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.env = support::environment_with(settings, {"TOVA_"});
    spawn.cwd = options.cwd.empty() ? root : root + "/" + options.cwd;
    spawn.terminal = options.terminal;
    spawn.output_to_terminal = options.output_to_terminal;
    spawn.closed_fd = options.closed_fd;
    running_child child = support::spawn(spawn);
    if (child.pid < 0) ADD_FAILURE() << "tovacmd could not be started";
    return child;
}

bool tovacmd_test::read_until(running_child* child, const std::string& text, std::string* out) {
    return support::read_until(child, text, out, TIMEOUT_MS);
}

run_result tovacmd_test::finish(running_child* child, const std::string& input) {
    const support::run_outcome outcome = support::finish(child, input, TIMEOUT_MS);
    run_result result;
    result.out = outcome.out;
    if (!outcome.status) {
        ADD_FAILURE() << "tovacmd still runs after " << TIMEOUT_MS << " ms";
        result.signal = SIGKILL;
    } else if (WIFEXITED(*outcome.status)) {
        result.status = WEXITSTATUS(*outcome.status);
    } else if (WIFSIGNALED(*outcome.status)) {
        result.signal = WTERMSIG(*outcome.status);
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
    // As tova hands a command over: DOS text in UTF-8.
    return run_args({"/c", host_fs::utf8_from_dos(text)}, options);
}

std::string tovacmd_test::path(const std::string& relative) const { return root + "/" + relative; }

void tovacmd_test::write_file(const std::string& relative, const std::string& content) {
    support::write_file(path(relative), content);
}

std::string tovacmd_test::read_file(const std::string& relative) const { return support::read_file(path(relative)); }

bool tovacmd_test::exists(const std::string& relative) const { return tree->exists("c/" + relative); }

std::set<std::string> tovacmd_test::entries(const std::string& relative_dir) const {
    const std::vector<std::string> names = support::names_in(relative_dir.empty() ? root : path(relative_dir));
    return std::set<std::string>(names.begin(), names.end());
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

std::string tovacmd_test::pins_of_listing(const std::string& relative_dir) const {
    const std::string dir = relative_dir.empty() ? root : path(relative_dir);
    host_fs::unpin_all();
    for (const host_fs::dos_entry& entry : host_fs::list_directory(dir, relative_dir.empty())) {
        host_fs::entry_info info;
        if (host_fs::stat_entry(dir + "/" + entry.host_name, entry.host_name, &info)) {
            host_fs::pin_listed(dir, entry.dos_name, entry.host_name, info);
        }
    }
    const std::string pins = "TOVA_PINS=" + host_fs::pins_for_child();
    host_fs::unpin_all();
    if (pins == "TOVA_PINS=") ADD_FAILURE() << "nothing was pinned in " << dir;
    return pins;
}

void tovacmd_test::set_mtime(const std::string& relative, long seconds, long nanoseconds) const {
    support::set_mtime(path(relative), seconds, nanoseconds);
}

void tovacmd_test::write_script(const std::string& host_path, const std::string& body) const {
    support::write_script(host_path, body);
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

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
