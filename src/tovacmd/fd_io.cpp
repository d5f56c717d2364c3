#include "tovacmd/fd_io.h"

#include "host/io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_regular(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The kernel's copy cannot serve these pairs of files (another file system,
// an older kernel, a file system without it); the plain loop can.
bool kernel_copy_unavailable(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL || error == EBADF ||
           error == ETXTBSY || error == EPERM;
}

enum class kernel_copy { done, failed, unavailable };

constexpr size_t KERNEL_COPY_STEP = size_t{64} << 20;

// Moves the data inside the kernel, from both descriptors' offsets on; the
// kernel clones the extents itself where the file system shares them
// (btrfs, XFS).
// Unavailable when nothing was copied and the plain loop may take over.
kernel_copy copy_in_kernel(int from, int to, bool* read_failed) {
#ifdef __linux__
    bool copied_any = false;
    off_t written = lseek(to, 0, SEEK_CUR);
    for (;;) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, KERNEL_COPY_STEP, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            if (!copied_any && kernel_copy_unavailable(errno)) {
                return kernel_copy::unavailable;
            }
            *read_failed = !is_space_error(errno) && errno != EIO;
            return kernel_copy::failed;
        }
        if (n == 0) {
            // Pseudo files (under /proc and /sys) give the kernel's copy
            // nothing whatever their size says: an empty first answer is
            // checked by the plain loop, which costs one read on a really
            // empty file.
            return copied_any ? kernel_copy::done : kernel_copy::unavailable;
        }
        copied_any = true;
        // The copy is synced before it replaces the target: writing each
        // full step out while the next is copied leaves the sync less to
        // wait for (a small file is one short step, synced at the end).
        if (written >= 0 && static_cast<size_t>(n) == KERNEL_COPY_STEP) {
            sync_file_range(to, written, n, SYNC_FILE_RANGE_WRITE);
            written += n;
        }
    }
#else
    (void)from;
    (void)to;
    (void)read_failed;
    return kernel_copy::unavailable;
#endif
}

bool pour_by_reads(int from, int to, bool* read_failed, int stop) {
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *read_failed = true;
            return false;
        }
        if (n == 0) {
            return true;
        }
        size_t length = static_cast<size_t>(n);
        const void* end = stop < 0 ? nullptr : std::memchr(buffer, stop, length);
        if (end != nullptr) {
            length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
        }
        if (!host::write_all(to, buffer, length)) {
            return false;
        }
        if (end != nullptr) {
            return true;
        }
    }
}

}  // namespace

bool is_space_error(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool pour(int from, int to, bool* read_failed, int stop) {
    *read_failed = false;
    if (stop < 0 && is_regular(from) && is_regular(to)) {
        switch (copy_in_kernel(from, to, read_failed)) {
            case kernel_copy::done: return true;
            case kernel_copy::failed: return false;
            case kernel_copy::unavailable: break;
        }
    }
    return pour_by_reads(from, to, read_failed, stop);
}
