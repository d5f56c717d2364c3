// Handed steps (handed_steps.h). The text holds one record a step:
//   LETTER:dev:ino:born:length:HOST:DOS;
// the drive, the identity of the folder (a link followed, as a walk takes
// it), its host name and its DOS name, from the root down.
#include "host_fs/handed_steps.h"

#include <cstring>
#include <string>

#include "host/paths.h"
#include "host_fs/child_text.h"
#include "host_fs/drives.h"
#include "host_fs/identity_internal.h"
#include "naming/names.h"

namespace host_fs {
namespace {

bool read_step(const char** p, char* letter, file_identity* id, dir_step* step) {
    const char* at = *p;
    if (at[0] < 'A' || at[0] > 'Z' || at[1] != ':') return false;
    *letter = at[0];
    at += 2;
    if (!read_identity(&at, id) || !read_counted(&at, &step->host, ':')) return false;
    const char* end = std::strchr(at, ';');
    if (end == nullptr || end == at) return false;
    step->dos.assign(at, static_cast<size_t>(end - at));
    if (!valid_83(step->dos)) return false;
    *p = end + 1;
    return true;
}

}  // namespace

std::string steps_for_child() {
    std::string text;
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if (!drive_mapped(drive)) continue;
        const dir_steps& steps = current_steps(drive);
        dir_steps walked;
        for (const dir_step& step : steps) {
            walked.push_back(step);
            file_identity id;
            if (!identity_of(host_dir_of(drive, walked), &id, true)) break;
            text += static_cast<char>('A' + drive);
            text += ':';
            append_identity(&text, id);
            append_counted(&text, step.host, ':');
            text += step.dos;
            text += ';';
        }
    }
    return text;
}

bool handed_steps(const char* text, int drive, const std::string& dos_path, dir_steps* steps) {
    if (text == nullptr) return false;
    steps->clear();
    std::string spelt;
    for (const char* p = text; *p != 0;) {
        char letter = 0;
        file_identity id;
        dir_step step;
        if (!read_step(&p, &letter, &id, &step)) return false;
        if (letter != 'A' + drive) continue;
        steps->push_back(step);
        file_identity now;
        if (!identity_of(host_dir_of(drive, *steps), &now, true) || !(now == id)) return false;
        if (!spelt.empty()) spelt += '\\';
        spelt += step.dos;
    }
    return spelt == upper_text(dos_path);
}

}  // namespace host_fs
