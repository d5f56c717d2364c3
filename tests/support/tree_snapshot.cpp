/*
 * Records a folder tree as a map from relative path to entry state, then compares two such maps or
 * prints one. The walk reads each entry without following links and descends into real folders
 * only. Because the map is sorted, equal trees give equal text whatever order the disk lists them
 * in.
 */
#include "support/tree_snapshot.h"

#include <sys/stat.h>

#include <cstdio>

#include "support/temp_tree.h"
#include "support/visible.h"
#include "support/xattr.h"

namespace support {

namespace {

// Recurses with two paths: dir opens the entries, prefix builds the keys, so "b" inside "a" is
// stored as "a/b" wherever the tree lies.
void snapshot_into(const std::string& dir, const std::string& prefix, tree_state* state) {
    for (const std::string& name : names_in(dir)) {
        const std::string full = dir + "/" + name;
        const std::string key = prefix.empty() ? name : prefix + "/" + name;
        struct stat st;
        // lstat describes a link itself, so a link to a folder is not walked and cannot cause a
        // loop. An entry that cannot be examined is left out.
        if (lstat(full.c_str(), &st) != 0) continue;
        entry_state s;
        // Keeps the set-id and sticky bits beside the permissions and drops the file type.
        s.mode = st.st_mode & 07777;
        s.size = st.st_size;
        s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        s.dosattrib = read_dosattrib(full);
        if (S_ISREG(st.st_mode)) {
            s.kind = 'f';
            s.content = read_file(full);
        } else if (S_ISDIR(st.st_mode)) {
            s.kind = 'd';
            s.size = 0;
            s.mtime_ns = 0;
        } else if (S_ISLNK(st.st_mode)) {
            s.kind = 'l';
        } else {
            // Content is not read here: opening a FIFO, for one, could block the test.
            s.kind = 'o';
        }
        (*state)[key] = s;
        if (s.kind == 'd') snapshot_into(full, key, state);
    }
}

// One line for the name, whatever bytes it holds.
std::string one_line(const std::string& text) {
    std::string out;
    for (char c : visible(text)) {
        if (c != '\n') out += c;
    }
    return out;
}

}  // namespace

tree_state snapshot(const std::string& dir) {
    tree_state state;
    snapshot_into(dir, "", &state);
    return state;
}

// The first pass finds entries gone or changed, the second those added, so a renamed file shows as
// both gone and new.
std::string tree_difference(const tree_state& before, const tree_state& after) {
    std::string out;
    for (const auto& [name, s] : before) {
        auto it = after.find(name);
        if (it == after.end()) {
            out += "gone: " + one_line(name) + "\n";
        } else if (!(it->second == s)) {
            out += "changed: " + one_line(name) + "\n";
        }
    }
    for (const auto& [name, s] : after) {
        if (!before.count(name)) out += "new: " + one_line(name) + "\n";
    }
    return out;
}

std::string describe(const tree_state& tree) {
    std::string text;
    char mode[8];
    for (const auto& [path, e] : tree) {
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(e.mode));
        text += one_line(path) + " " + e.kind + " " + mode;
        if (!e.dosattrib.empty()) text += " dosattrib=" + one_line(e.dosattrib);
        if (e.kind != 'd') text += " size=" + std::to_string(e.size) + " mtime_ns=" + std::to_string(e.mtime_ns);
        // Content keeps its line breaks, so a failed comparison can show which line differs.
        if (e.kind == 'f') text += " content=" + visible(e.content);
        text += "\n";
    }
    return text;
}

}  // namespace support
