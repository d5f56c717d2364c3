// Drive letters mapped onto host folders, each with its own current
// directory; the host working directory follows the default drive's.
#include "host_fs/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/paths.h"
#include "host/terminal_text.h"
#include "host_fs/drives_internal.h"
#include "host_fs/entry_names.h"
#include "host_fs/handed_steps.h"
#include "host_fs/paths_internal.h"
#include "host_fs/pins.h"
#include "host_fs/scan.h"
#include "naming/names_internal.h"

namespace host_fs {
namespace {

// Keeps one table of drives, indexed by letter (A is 0), that maps each mapped drive to a host
// folder and a current directory held as steps. The table is filled from the environment on first
// use: mappings first, since the directories are accepted only for mapped drives, then the default
// drive. Lookups go through `drive_mapped`, which sets the table up if needed and rejects numbers
// out of range. A change of the default drive or of its directory ends in a `chdir`, and
// `curdirs_for_child` writes the state in the form `apply_curdirs` reads.
constexpr int DRIVE_C = 2;
constexpr size_t LABEL_MAX = 11;
// Longest text `current_dir_shown` returns, its "...\" included.
constexpr size_t SHOWN_MAX = 63;

struct drive_state {
    bool mapped = false;
    std::string root;  // no trailing slash, "" for "/"
    std::string label;
    // Host and DOS name of each level below the root; empty means the root itself.
    dir_steps current;
};

drive_state drives[DRIVE_COUNT];
int default_drive_number = DRIVE_C;
bool initialised = false;
std::string folder_on_no_drive;  // the working directory when no drive holds it

bool valid_drive(int drive) { return drive >= 0 && drive < DRIVE_COUNT; }

// "/mnt/data/" becomes "/mnt/data" and "/" becomes "", so "/" plus a name can be appended to any
// root without doubling the slash.
std::string normal_root(const std::string& folder) {
    std::string root = folder;
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}

// The first entry of TOVA_DRIVES that could not be taken, said in one line.
std::string drives_fault;

// The entry as it may stand in a message: as a terminal may be handed it,
// a control byte as "?".
std::string shown_entry(const std::string& entry) { return host::terminal_text(entry, SIZE_MAX, SIZE_MAX); }

// "D=/mnt/data" or "E=/media/usb=BACKUP". Anything else, or a folder that
// does not exist, maps nothing and is the fault returned ("" when taken).
std::string map_drive_entry(const std::string& entry) {
    const std::string malformed = "TOVA_DRIVES entry \"" + shown_entry(entry) +
                                  "\" is not LETTER=/FOLDER or LETTER=/FOLDER=LABEL";
    if (entry.size() < 3 || entry[1] != '=') return malformed;
    int drive = drive_number(entry[0]);
    if (drive < 0) return malformed;
    std::string rest = entry.substr(2);
    std::string label;
    size_t eq = rest.find('=');
    if (eq != std::string::npos) {
        label = rest.substr(eq + 1);
        rest.resize(eq);
        if (label.size() > LABEL_MAX) {
            return "TOVA_DRIVES entry \"" + shown_entry(entry) + "\" has a label longer than 11 characters";
        }
    }
    if (rest.empty() || rest[0] != '/') return malformed;
    struct stat folder {};
    if (stat(rest.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return "TOVA_DRIVES entry \"" + shown_entry(entry) + "\" names no folder";
    }
    drive_state& d = drives[drive];
    d.mapped = true;
    d.root = normal_root(rest);
    d.label = label_text(label);
    d.current.clear();
    return "";
}

// The entries that can be taken are mapped; an empty one (a ";" at the
// end) is none.
void map_drives(const char* text) {
    drives_fault.clear();
    for (const std::string& entry : host::split_at(text ? text : "", ';', host::empty_pieces::dropped)) {
        const std::string fault = map_drive_entry(entry);
        if (drives_fault.empty()) drives_fault = fault;
    }
}

// "D;C:\WORK;D:\": the default drive, then drives with their directories
// (TOVA_STEPS handing on the folders of each, see handed_steps.h).
bool apply_curdirs(const char* text) {
    if (!text) return false;
    std::vector<std::string> parts = host::split_at(text, ';', host::empty_pieces::kept);
    if (parts[0].size() != 1) return false;
    int default_number = drive_number(parts[0][0]);
    if (default_number < 0 || !drives[default_number].mapped) return false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.size() < 3 || p[1] != ':' || p[2] != '\\') return false;
        int drive = drive_number(p[0]);
        if (drive < 0 || !drives[drive].mapped) return false;
    }
    default_drive_number = default_number;
    const char* handed = std::getenv("TOVA_STEPS");
    for (size_t i = 1; i < parts.size(); ++i) {
        int drive = drive_number(parts[i][0]);
        dir_steps steps;
        std::string last;
        // The folders the parent found, where they are still those folders:
        // no folder on the way is read again to find them.
        if (handed_steps(handed, drive, parts[i].substr(3), &steps)) {
            drives[drive].current = steps;
            continue;
        }
        // A directory that has gone since leaves the drive at its root.
        if (walk_path(parts[i], &drive, &steps, &last) && (last.empty() || walk_component(drive, &steps, last, last))) {
            drives[drive].current = steps;
        }
    }
    return true;
}

// The root as the working directory spells it: "" for "/", else the
// folder with its links resolved, as getcwd gives it.
std::string resolved_root(const std::string& root) {
    if (root.empty()) return root;
    char buffer[PATH_MAX];
    return realpath(root.c_str(), buffer) ? normal_root(buffer) : root;
}

bool root_holds(const std::string& root, const std::string& path) {
    return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// The drive whose root holds the working directory, the deepest such root
// (the first letter among equals); -1 for none.
int drive_holding(const std::string& cwd, std::string* root_found) {
    int found = -1;
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!drives[drive].mapped) continue;
        const std::string root = resolved_root(drives[drive].root);
        if (root_holds(root, cwd) && (found < 0 || root.size() > root_found->size())) {
            found = drive;
            *root_found = root;
        }
    }
    return found;
}

// The host working directory decides the default drive and becomes its
// current directory; when no drive's root holds it, nothing is taken and
// the folder is kept for the refusal.
void take_host_cwd() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return;
    std::string cwd = buffer;
    std::string root;
    const int drive = drive_holding(cwd, &root);
    if (drive < 0) {
        folder_on_no_drive = cwd;
        return;
    }
    default_drive_number = drive;
    dir_steps steps;
    for (const std::string& name :
         host::split_at(std::string_view(cwd).substr(root.size()), '/', host::empty_pieces::dropped)) {
        std::string dos = entry_dos_name(host_dir_of(drive, steps), name);
        if (dos.empty()) return;  // not reachable by DOS names: stay at the root
        steps.push_back(dir_step{name, dos});
    }
    drives[drive].current = steps;
}

void follow_default_drive() {
    std::string dir = current_host_dir(default_drive_number);
    // On failure the drive keeps its recorded directory while the process stays where it was.
    if (chdir(dir.c_str()) != 0) {
        // The folder is gone or closed to us; nothing else to follow.
    }
}

}  // namespace

bool working_dir_out_of_reach(long* limit) {
    *limit = PATH_MAX;
    char buffer[PATH_MAX];
    // True only when the path is too long to be returned; a working directory that was deleted
    // fails with another error and gives false.
    return getcwd(buffer, sizeof buffer) == nullptr && (errno == ENAMETOOLONG || errno == ERANGE);
}

void ensure_initialised() {
    if (!initialised) init_from_environment();
}

void init_from_environment() {
    initialised = true;
    folder_on_no_drive.clear();
    for (drive_state& d : drives) d = drive_state();
    drives[DRIVE_C].mapped = true;
    default_drive_number = DRIVE_C;
    map_drives(std::getenv("TOVA_DRIVES"));
    if (!apply_curdirs(std::getenv("TOVA_CURDIRS"))) {
        for (drive_state& d : drives) d.current.clear();
        default_drive_number = DRIVE_C;
        take_host_cwd();
    }
    if (folder_on_no_drive.empty()) follow_default_drive();
    pins_from_text(std::getenv("TOVA_PINS"));
}

const std::string& start_folder_on_no_drive() { return folder_on_no_drive; }

const std::string& drives_setup_fault() { return drives_fault; }

int drive_number(char letter) {
    char u = upper_ascii(letter);
    return (u >= 'A' && u <= 'Z') ? u - 'A' : -1;
}

int default_drive() {
    ensure_initialised();
    return default_drive_number;
}

bool set_default_drive(int drive) {
    ensure_initialised();
    if (!drive_mapped(drive)) return false;
    default_drive_number = drive;
    follow_default_drive();
    return true;
}

bool drive_mapped(int drive) {
    ensure_initialised();
    return valid_drive(drive) && drives[drive].mapped;
}

// "" stands both for an unmapped drive and for one rooted at "/"; `drive_mapped` tells them apart.
std::string drive_root(int drive) { return drive_mapped(drive) ? drives[drive].root : std::string(); }

bool on_a_drive(int fd) {
    // On fixed buffers: it is asked at every open through a link.
    char handle[32];
    snprintf(handle, sizeof handle, "/proc/self/fd/%d", fd);
    char where[PATH_MAX];
    const ssize_t n = readlink(handle, where, sizeof where - 1);
    if (n <= 0) return false;
    where[n] = '\0';
    char root[PATH_MAX];
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!drive_mapped(drive) || realpath(drives[drive].root.c_str(), root) == nullptr) continue;
        const size_t length = strlen(root);
        if (strcmp(root, "/") == 0 ||
            (strncmp(where, root, length) == 0 && (where[length] == '\0' || where[length] == '/'))) {
            return true;
        }
    }
    return false;
}

std::string drive_label(int drive) { return drive_mapped(drive) ? drives[drive].label : std::string(); }

// The reference is to the live table, so a later `set_current_steps` changes what it shows.
const dir_steps& current_steps(int drive) {
    static const dir_steps none;
    return drive_mapped(drive) ? drives[drive].current : none;
}

void set_current_steps(int drive, const dir_steps& steps) {
    if (!drive_mapped(drive)) return;
    drives[drive].current = steps;
    if (drive == default_drive_number) follow_default_drive();
}

std::string host_dir_of(int drive, const dir_steps& steps) {
    std::string path = drive_root(drive);
    for (const dir_step& step : steps) path += "/" + step.host;
    return path.empty() ? "/" : path;
}

std::string dos_dir_of(const dir_steps& steps) {
    std::string path;
    for (const dir_step& step : steps) {
        if (!path.empty()) path += '\\';
        path += step.dos;
    }
    return path;
}

std::string current_dir(int drive) { return dos_dir_of(current_steps(drive)); }

std::string current_dir_shown(int drive) {
    const dir_steps& steps = current_steps(drive);
    std::string full = dos_dir_of(steps);
    if (full.size() <= SHOWN_MAX) return full;
    std::string tail;
    for (size_t i = steps.size(); i-- > 0;) {
        std::string longer = steps[i].dos + (tail.empty() ? "" : "\\" + tail);
        // The 4 is the length of "...\". Eight names of 8 characters make 71, too long; six from
        // the end give 53 + 4 = 57, and a seventh would give 66, so six are kept. Names are never
        // cut in the middle.
        if (4 + longer.size() > SHOWN_MAX) break;
        tail = longer;
    }
    return "...\\" + tail;
}

std::string current_host_dir(int drive) { return host_dir_of(drive, current_steps(drive)); }

std::string curdirs_for_child() {
    ensure_initialised();
    std::string text(1, static_cast<char>('A' + default_drive_number));
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!drives[drive].mapped) continue;
        text += ';';
        text += static_cast<char>('A' + drive);
        text += ":\\";
        text += current_dir(drive);
    }
    return text;
}

}  // namespace host_fs
