// The floor for tova's first screen: reading the directory, and for the 99
// entries a listing shows, the two calls tova cannot do without, statx (its
// attributes, stamp, size and identity) and getxattr (the DOS attributes).
// No names kept, no output.
//   read_dir_stat [DIR]        (default: the working directory)
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int LISTED = 99;

bool dot_entry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

}  // namespace

int main(int argc, char** argv) {
    char dir[PATH_MAX];
    if (argc > 1) {
        std::snprintf(dir, sizeof dir, "%s", argv[1]);
    } else if (getcwd(dir, sizeof dir) == nullptr) {
        std::perror("getcwd");
        return 1;
    }
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(dir);
        return 1;
    }
    static char buffer[32768];
    long entries = 0;
    int looked = 0;
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0) {
            std::perror("getdents64");
            return 1;
        }
        if (n == 0) break;
        for (long at = 0; at < n;) {
            unsigned short length;
            __builtin_memcpy(&length, buffer + at + 16, sizeof length);  // d_reclen
            const char* name = buffer + at + 19;                         // d_name
            if (looked < LISTED && !dot_entry(name)) {
                // The full path, as tova names an entry.
                char path[PATH_MAX + NAME_MAX + 2];
                std::snprintf(path, sizeof path, "%s/%s", dir, name);
                struct statx st;
                char value[64];
                statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st);
                getxattr(path, "user.DOSATTRIB", value, sizeof value);
                ++looked;
            }
            at += length;
            ++entries;
        }
    }
    close(fd);
    return entries > 0 ? 0 : 1;
}
