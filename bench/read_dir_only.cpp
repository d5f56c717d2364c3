// The floor for reading a directory: getdents64 into one buffer until the
// end, nothing else (no names kept, no stat, no output). Tova's first
// screen cannot be cheaper than this on the same directory.
//   read_dir_only [DIR]        (default: the working directory)
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : ".";
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(dir);
        return 1;
    }
    // The buffer size glibc's readdir uses.
    static char buffer[32768];
    long entries = 0;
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
            at += length;
            ++entries;
        }
    }
    close(fd);
    return entries > 0 ? 0 : 1;
}
