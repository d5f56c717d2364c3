// Find First / Find Next on the host: the find buffer over a host_fs
// search. The buffer's state bytes only carry the search's number, so a
// buffer from an older search finds nothing more.
#include <malloc.h>

#include <cstring>

#include "dos/dos.h"
#include "dos_errors.h"
#include "host_fs/paths.h"
#include "host_fs/search.h"
#include "listed_names.h"
#include "naming/names.h"

namespace {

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

// A device name (with any extension, in any folder that is there) is found
// as DOS's kernel finds it: the device itself, named by its base alone,
// with the device bit, no size and no date; nothing follows it.
bool take_device(const host_fs::search_dir& place) {
    if (!host_fs::is_device_name(place.last)) return false;
    found = host_fs::search_entry();
    found.dos_name = host_fs::upper_text(place.last.substr(0, place.last.find('.')));
    found.info.attr = ATTR_DEVICE;
    return true;
}

}  // namespace

void dos_set_dta(dos_find_buffer* buffer) { dta = buffer; }

int dos_find_first(const char* pattern, uint8_t attr_mask) {
    search.end();
    // What the last search took is freed by now: handed back, so that the
    // memory of a long session stays that of one listing, however the
    // folders it lists change in between.
    malloc_trim(0);
    search_number = 0;
    listed_names::start(pattern);
    if (!dta) return DOS_NO_MORE_FILES;
    host_fs::search_dir place;
    if (!host_fs::locate_search(pattern, &place)) return DOS_PATH_NOT_FOUND;
    if (take_device(place)) {
        search_number = ++last_number;
        return write_found_entry();
    }
    switch (search.first(place, attr_mask, host_fs::search_pins::listing, &found)) {
        case host_fs::search_status::found: search_number = ++last_number; return write_found_entry();
        case host_fs::search_status::no_more: break;
        case host_fs::search_status::path_not_found: return DOS_PATH_NOT_FOUND;
        // A folder that is there but cannot be read is not an empty one.
        case host_fs::search_status::read_failed: return dos_error_of(search.error(), DOS_GENERAL_FAILURE);
    }
    return DOS_NO_MORE_FILES;
}

int dos_find_next() {
    if (!dta || search_number == 0) return DOS_NO_MORE_FILES;
    uint32_t number;
    std::memcpy(&number, dta->state, sizeof number);
    if (number != search_number) return DOS_NO_MORE_FILES;
    if (search.next(&found)) return write_found_entry();
    search_number = 0;
    return DOS_NO_MORE_FILES;
}

uint32_t dos_find_count_rest() {
    if (!dta || search_number == 0) return 0;
    uint32_t number;
    std::memcpy(&number, dta->state, sizeof number);
    if (number != search_number) return 0;
    search_number = 0;
    return search.count_rest();
}
