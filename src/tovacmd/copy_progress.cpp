#include "tovacmd/copy_progress.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "tovacmd/output.h"

namespace {

constexpr uint64_t SHOW_AFTER_MS = 500;
constexpr uint64_t REDRAW_EVERY_MS = 250;
// Bytes between two looks at the clock: a small file never looks.
constexpr uint64_t CLOCK_EVERY = uint64_t{1} << 16;
constexpr unsigned LINE_SIZE = 80;

struct counter {
    bool active = false;
    uint64_t total = 0;
    uint64_t copied = 0;
    uint64_t unclocked = 0;  // bytes since the clock was last read
    uint64_t start_ms = 0;
    uint64_t drawn_ms = 0;
    size_t shown = 0;  // columns of the line on the screen, 0 for none
};

counter state;

uint64_t now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// A byte count in the largest binary unit that keeps it at 1 or more,
// one decimal.
void human(uint64_t bytes, char* out, size_t size) {
    static const char* const UNITS[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) {
        snprintf(out, size, "%u B", static_cast<unsigned>(bytes));
        return;
    }
    double value = static_cast<double>(bytes) / 1024;
    unsigned unit = 0;
    while (value >= 1024 && unit + 1 < sizeof UNITS / sizeof UNITS[0]) {
        value /= 1024;
        ++unit;
    }
    snprintf(out, size, "%.1f %s", value, UNITS[unit]);
}

// "1.2 GiB of 2.0 GiB   60%  1.1 GiB/s", or without a known total
// "1.2 GiB copied  1.1 GiB/s".
void progress_text(uint64_t copied, uint64_t total, uint64_t elapsed_ms, char* out, size_t size) {
    char done[16];
    char whole[16];
    char rate[16];
    human(copied, done, sizeof done);
    human(total, whole, sizeof whole);
    human(elapsed_ms == 0 ? 0 : copied * 1000 / elapsed_ms, rate, sizeof rate);
    if (total == 0) {
        snprintf(out, size, "%s copied  %s/s", done, rate);
        return;
    }
    // A source that grew while it was copied stays at 100 %.
    const uint64_t percent = copied >= total ? 100 : copied * 100 / total;
    snprintf(out, size, "%s of %s  %3u%%  %s/s", done, whole, static_cast<unsigned>(percent), rate);
}

void write_over(const std::string& text) {
    // Blanks cover what a longer line left; no escape sequence, so any
    // terminal shows it the same.
    std::string line = "\r" + text;
    if (text.size() < state.shown) {
        line.append(state.shown - text.size(), ' ');
    }
    out_text(line);
    out_flush();
    state.shown = line.size() - 1;
}

void draw(uint64_t now) {
    char text[LINE_SIZE];
    progress_text(state.copied, state.total, now - state.start_ms, text, sizeof text);
    write_over(text);
    state.drawn_ms = now;
}

}  // namespace

bool progress_wanted() { return isatty(STDOUT_FILENO) == 1; }

void progress_start(uint64_t total) {
    state = counter();
    state.active = true;
    state.total = total;
    state.start_ms = now_ms();
}

void progress_add(uint64_t bytes) {
    if (!state.active) {
        return;
    }
    state.copied += bytes;
    state.unclocked += bytes;
    if (state.unclocked < CLOCK_EVERY) {
        return;
    }
    state.unclocked = 0;
    const uint64_t now = now_ms();
    if (now - state.start_ms >= SHOW_AFTER_MS && now - state.drawn_ms >= REDRAW_EVERY_MS) {
        draw(now);
    }
}

void progress_erase() {
    if (state.shown == 0) {
        return;
    }
    std::string blank(state.shown + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    out_text(blank);
    out_flush();
    state.shown = 0;
}

void progress_stop() {
    progress_erase();
    state.active = false;
}
