#include "tovacmd/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/io.h"
#include "tovacmd/copy_progress.h"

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
    off_t written = -1;  // where the next step starts; asked for at the first full step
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
        progress_add(static_cast<uint64_t>(n));
        // The copy is synced before it replaces the target: writing each
        // full step out while the next is copied leaves the sync less to
        // wait for (a small file is one short step, synced at the end).
        if (static_cast<size_t>(n) == KERNEL_COPY_STEP) {
            if (written < 0) written = lseek(to, 0, SEEK_CUR) - n;
            if (written >= 0) {
                sync_file_range(to, written, n, SYNC_FILE_RANGE_WRITE);
                written += n;
            }
        }
    }
#else
    (void)from;
    (void)to;
    (void)read_failed;
    return kernel_copy::unavailable;
#endif
}

// Tests of what a long copy shows set TOVA_TEST_COPY_PAUSE_MS: every
// chunk then goes through the plain loop and waits that long after it, as
// on a slow disk.
long test_pause_ms() {
    static const long pause = [] {
        const char* text = getenv("TOVA_TEST_COPY_PAUSE_MS");
        return text == nullptr ? 0L : atol(text);
    }();
    return pause;
}

void pause_for_tests() {
    const long ms = test_pause_ms();
    if (ms > 0) {
        struct timespec wait = {ms / 1000, (ms % 1000) * 1000000};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
}

bool write_all_at(int fd, const char* data, size_t length, off_t at) {
    while (length > 0) {
        const ssize_t n = pwrite(fd, data, length, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Copies length bytes from one offset to another, by the kernel where it
// can, else by reads and writes.
bool copy_range(int from, off_t from_at, int to, off_t to_at, off_t length, bool* read_failed) {
    static char buffer[1 << 16];
    bool kernel = true;
    while (length > 0) {
        const size_t step = static_cast<size_t>(std::min<off_t>(length, KERNEL_COPY_STEP));
        ssize_t n = -1;
        if (kernel) {
            n = copy_file_range(from, &from_at, to, &to_at, step, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && kernel_copy_unavailable(errno)) {
                kernel = false;
                continue;
            }
        } else {
            n = pread(from, buffer, std::min(step, sizeof buffer), from_at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n > 0) {
                if (!write_all_at(to, buffer, static_cast<size_t>(n), to_at)) {
                    return false;
                }
                from_at += n;
                to_at += n;
            }
        }
        if (n < 0) {
            *read_failed = !kernel || (!is_space_error(errno) && errno != EIO);
            return false;
        }
        if (n == 0) {
            return true;  // the file was cut meanwhile: what there was is copied
        }
        progress_add(static_cast<uint64_t>(n));
        length -= n;
    }
    return true;
}

enum class sparse_copy { done, failed, dense };

// A source with holes is copied as it lies: only its data is written, each
// stretch at its own offset, and the holes stay holes in the copy (the end
// set by the size). Dense where the source has no hole, the file system
// cannot tell, or the target is appended to (its offsets are not ours).
sparse_copy copy_sparse(int from, const struct stat& info, int to, bool* read_failed) {
    // A file whose blocks cover its size has no hole: nothing more to ask.
    constexpr off_t BLOCK_UNIT = 512;
    if (info.st_blocks * BLOCK_UNIT >= info.st_size) {
        return sparse_copy::dense;
    }
    const off_t start = lseek(from, 0, SEEK_CUR);
    const off_t base = lseek(to, 0, SEEK_CUR);
    const int to_flags = fcntl(to, F_GETFL);
    if (start < 0 || base < 0 || to_flags < 0 || (to_flags & O_APPEND) != 0 || info.st_size <= start) {
        return sparse_copy::dense;
    }
    const off_t end = info.st_size;
    const off_t first_hole = lseek(from, start, SEEK_HOLE);
    if (first_hole < 0 || first_hole >= end) {
        lseek(from, start, SEEK_SET);
        return sparse_copy::dense;
    }
    off_t at = start;
    while (at < end) {
        const off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            break;  // a hole to the end
        }
        if (data < 0) {
            *read_failed = true;
            return sparse_copy::failed;
        }
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > end) {
            hole = end;
        }
        if (!copy_range(from, data, to, base + (data - start), hole - data, read_failed)) {
            return sparse_copy::failed;
        }
        at = hole;
    }
    if (ftruncate(to, base + (end - start)) != 0 || lseek(to, base + (end - start), SEEK_SET) < 0 ||
        lseek(from, end, SEEK_SET) < 0) {
        *read_failed = false;
        return sparse_copy::failed;
    }
    return sparse_copy::done;
}

bool pour_by_reads(int from, int to, bool* read_failed, int stop) {
    static char buffer[1 << 16];
    // A file is read as long as it was when the pour began, as DOS reads
    // an open file to the size it had then: "type a >> a" doubles A once
    // rather than filling the disk. A size of 0 tells nothing (/proc's
    // files say they are empty): read to the end.
    struct stat from_info;
    const bool bounded = fstat(from, &from_info) == 0 && S_ISREG(from_info.st_mode) && from_info.st_size > 0;
    uint64_t left = bounded ? static_cast<uint64_t>(from_info.st_size) : 0;
    for (;;) {
        if (bounded && left == 0) {
            return true;
        }
        const size_t want = bounded && left < sizeof buffer ? static_cast<size_t>(left) : sizeof buffer;
        const ssize_t n = read(from, buffer, want);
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
        if (bounded) {
            left -= length;
        }
        const void* end = stop < 0 ? nullptr : std::memchr(buffer, stop, length);
        if (end != nullptr) {
            length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
        }
        if (!host::write_all(to, buffer, length)) {
            return false;
        }
        progress_add(length);
        pause_for_tests();
        if (end != nullptr) {
            return true;
        }
    }
}

}  // namespace

bool is_space_error(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool pour(int from, int to, bool* read_failed, int stop) {
    struct stat from_info;
    if (stop < 0 && fstat(from, &from_info) == 0 && S_ISREG(from_info.st_mode) && is_regular(to)) {
        return pour_files(from, from_info, to, read_failed);
    }
    *read_failed = false;
    return pour_by_reads(from, to, read_failed, stop);
}

bool pour_files(int from, const struct stat& from_info, int to, bool* read_failed) {
    *read_failed = false;
    if (test_pause_ms() == 0) {
        switch (copy_sparse(from, from_info, to, read_failed)) {
            case sparse_copy::done: return true;
            case sparse_copy::failed: return false;
            case sparse_copy::dense: break;
        }
        switch (copy_in_kernel(from, to, read_failed)) {
            case kernel_copy::done: return true;
            case kernel_copy::failed: return false;
            case kernel_copy::unavailable: break;
        }
    }
    return pour_by_reads(from, to, read_failed, -1);
}
