// Find First / Find Next on the host: the find buffer over a host_fs
// search. The buffer's state bytes only carry the search's number, so a
// buffer from an older search finds nothing more.
#include <cstring>

#include "dos/dos.h"
#include "host_fs/search.h"
#include "listed_names.h"

namespace {

constexpr int NO_MORE_FILES = 18;
constexpr int PATH_NOT_FOUND = 3;

dos_find_buffer* dta = nullptr;
host_fs::search search;
host_fs::search_entry found;
uint32_t search_number = 0;  // 0 while no search runs
uint32_t last_number = 0;

int write_found_entry() {
    std::memcpy(dta->state, &search_number, sizeof search_number);
    dta->attr = found.info.attr;
    dta->time = found.info.time;
    dta->date = found.info.date;
    dta->size = static_cast<uint32_t>(found.info.size);
    dta->size_high = static_cast<uint32_t>(found.info.size >> 32);
    const std::string& name = found.dos_name;
    std::memset(dta->name, 0, sizeof dta->name);
    std::memcpy(dta->name, name.data(), name.size() < sizeof dta->name ? name.size() : sizeof dta->name - 1);
    listed_names::found(found.dos_name, found.host_name);
    return 0;
}

}  // namespace

void dos_set_dta(dos_find_buffer* buffer) { dta = buffer; }

int dos_find_first(const char* pattern, uint8_t attr_mask) {
    search.end();
    search_number = 0;
    listed_names::start(pattern);
    if (!dta) return NO_MORE_FILES;
    switch (search.first(pattern, attr_mask, host_fs::search_pins::listing, &found)) {
        case host_fs::search_status::found: search_number = ++last_number; return write_found_entry();
        case host_fs::search_status::no_more: break;
        case host_fs::search_status::path_not_found: return PATH_NOT_FOUND;
    }
    return NO_MORE_FILES;
}

int dos_find_next() {
    if (!dta || search_number == 0) return NO_MORE_FILES;
    uint32_t number;
    std::memcpy(&number, dta->state, sizeof number);
    if (number != search_number) return NO_MORE_FILES;
    if (search.next(&found)) return write_found_entry();
    search_number = 0;
    return NO_MORE_FILES;
}
