// Search, drives, directories, free space and attributes.
#include "dos/dos.h"
#include "dos/int21/int21.h"

namespace {

constexpr size_t CURRENT_DIR_SIZE = 64;
// Room for any answer of 47h, DOSBox's included.
constexpr size_t CURRENT_DIR_ROOM = 256;

dos_find_buffer* transfer_area;

// 0, or the error code DOS left in AX with the carry set.
int dos_error(int carry, const int21_regs& regs) {
    if (!carry) return 0;
    return regs.ax != 0 ? regs.ax : 1;
}

// DOS fills only the 43 published bytes; the high half of the size is ours.
int after_search(int carry, const int21_regs& regs) {
    if (transfer_area) transfer_area->size_high = 0;
    return dos_error(carry, regs);
}

}  // namespace

void dos_set_dta(dos_find_buffer* buffer) {
    transfer_area = buffer;
    int21_regs regs{};
    regs.ax = 0x1A00;
    regs.dx = near_offset(buffer);
    int21(regs);
}

int dos_find_first(const char* pattern, uint8_t attr_mask) {
    int21_regs regs{};
    regs.ax = 0x4E00;
    regs.cx = attr_mask;
    regs.dx = near_offset(pattern);
    const int carry = int21(regs);
    return after_search(carry, regs);
}

int dos_find_next() {
    int21_regs regs{};
    regs.ax = 0x4F00;
    const int carry = int21(regs);
    return after_search(carry, regs);
}

// DOS has no count: the find-next loop is all it costs.
uint32_t dos_find_count_rest() {
    uint32_t count = 0;
    while (dos_find_next() == 0) {
        if (transfer_area != nullptr && (transfer_area->attr & ATTR_VOLUME) == 0) ++count;
    }
    return count;
}

uint8_t dos_get_default_drive() {
    int21_regs regs{};
    regs.ax = 0x1900;
    int21(regs);
    return static_cast<uint8_t>(regs.ax);
}

void dos_set_default_drive(uint8_t drive) {
    int21_regs regs{};
    regs.ax = 0x0E00;
    regs.dx = drive;
    int21(regs);
}

// DOS fills 64 bytes at most, but DOSBox lets CD reach paths of up to 79
// characters and returns them whole: the answer lands here first and is
// cut to the caller's 64 bytes.
int dos_get_current_dir(uint8_t drive, char* path64) {
    static char answer[CURRENT_DIR_ROOM];
    answer[0] = 0;
    int21_regs regs{};
    regs.ax = 0x4700;
    regs.dx = drive;
    regs.si = near_offset(answer);
    const int carry = int21(regs);
    answer[sizeof answer - 1] = 0;
    size_t length = 0;
    while (length < CURRENT_DIR_SIZE - 1 && answer[length] != 0) {
        path64[length] = answer[length];
        ++length;
    }
    path64[length] = 0;
    return carry;
}

int dos_change_dir(const char* path) {
    int21_regs regs{};
    regs.ax = 0x3B00;
    regs.dx = near_offset(path);
    return int21(regs);
}

int dos_get_free_space(uint8_t drive, dos_disk_space* space) {
    int21_regs regs{};
    regs.ax = 0x3600;
    regs.dx = drive;
    int21(regs);
    if (regs.ax == 0xFFFF) {  // no such drive
        space->sectors_per_cluster = 0;
        space->bytes_per_sector = 0;
        space->free_clusters = 0;
        return 1;
    }
    space->sectors_per_cluster = regs.ax;
    space->bytes_per_sector = regs.cx;
    space->free_clusters = regs.bx;
    return 0;
}

int dos_get_attributes(const char* name, uint16_t* attr) {
    int21_regs regs{};
    regs.ax = 0x4300;
    regs.dx = near_offset(name);
    const int carry = int21(regs);
    if (!carry) *attr = regs.cx;
    return dos_error(carry, regs);
}

int dos_set_attributes(const char* name, uint16_t attr) {
    int21_regs regs{};
    regs.ax = 0x4301;
    regs.cx = attr;
    regs.dx = near_offset(name);
    const int carry = int21(regs);
    return dos_error(carry, regs);
}

// A DOS entry has no other name than the one it is listed by.
size_t dos_host_name(const char*, char*, size_t, int) { return 0; }
