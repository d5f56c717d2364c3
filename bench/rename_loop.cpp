// The floor for REN over a folder: read the folder once and rename(2) each
// entry ending in FROM to the same name ending in TO, nothing else.
//   rename_loop DIR FROM TO        (e.g. rename_loop dst .dat .bak)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rename_loop DIR FROM TO\n");
        return 2;
    }
    const std::string from = argv[2];
    const std::string to = argv[3];
    DIR* dir = opendir(argv[1]);
    if (dir == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // The whole list first, as REN takes it: a renamed entry is not met again.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length > from.size() && std::strcmp(entry->d_name + length - from.size(), from.c_str()) == 0) {
            names.emplace_back(entry->d_name, length);
        }
    }
    const int dir_fd = dirfd(dir);
    for (const std::string& name : names) {
        const std::string renamed = name.substr(0, name.size() - from.size()) + to;
        if (renameat(dir_fd, name.c_str(), dir_fd, renamed.c_str()) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    closedir(dir);
    return 0;
}
