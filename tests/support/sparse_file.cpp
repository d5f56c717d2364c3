#include "support/sparse_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace support {

bool write_striped_file(const std::string& path, off_t size, off_t every, size_t stretch) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::string data(stretch, 'S');
    bool ok = ftruncate(fd, size) == 0;
    for (off_t at = 0; ok && at + static_cast<off_t>(stretch) <= size; at += every) {
        ok = pwrite(fd, data.data(), data.size(), at) == static_cast<ssize_t>(data.size());
    }
    return close(fd) == 0 && ok;
}

}  // namespace support
