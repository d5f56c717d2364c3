// The whole program on the scripted machine with random arguments 1 to 4
// and random keys after them: tova_main must never crash, must end with
// status 1 (the usage text or the quit), must store init_seq inside its
// buffer and write it as stored, must read key_defs two characters a
// value, and must leave the screen reset and cleared. Each argument is a
// heap block of its exact length, so that a read past its end is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "input/keys.h"
#include "screen/settings.h"
#include "scripted/scripted_dos.h"
#include "startup/startup.h"

namespace {

// The value of two characters read as a decimal number: blanks and tabs
// first, one sign, then digits; nothing past the text's end.
int pair_model(const std::string& text, size_t at) {
    size_t end = std::min(text.size(), at + 2);
    size_t i = at;
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int value = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    return negative ? -value : value;
}

std::vector<int8_t> key_defs_model(const std::string& text) {
    std::vector<int8_t> defs(KEY_DEF_COUNT, 0);
    for (size_t n = 0; n < KEY_DEF_COUNT && 2 * n < text.size(); ++n) {
        defs[n] = static_cast<int8_t>(pair_model(text, 2 * n) & 0xFF);
    }
    return defs;
}

const std::string& usage_text() {
    static const std::string text = [] {
        scripted::reset();
        show_usage();
        return scripted::state().output;
    }();
    return text;
}

void fill_directories() {
    scripted::current_directory() = {{"SUB", ATTR_DIRECTORY}, {"A.TXT"},
                                     {"B.BAT", 0x21},         {"HIDDEN.SYS", 0x06},
                                     {"RO.DAT", 0x01},        {"LONGNAME.EXT", 0x00, 0x6000, 0x5A21, 123456789}};
    scripted::state().directories[scripted::dir_key(2, "SUB")] = {
        {".", ATTR_DIRECTORY}, {"..", ATTR_DIRECTORY}, {"INNER.TXT"}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& usage = usage_text();
    FuzzedDataProvider in(data, size);
    std::vector<std::string> args{"tova"};
    const int extra = in.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < extra; ++i) {
        std::string arg = in.ConsumeRandomLengthString(100);
        args.push_back(arg.substr(0, arg.find('\0')));  // an argument ends at its zero
    }
    const std::string keys = in.ConsumeRemainingBytesAsString();

    scripted::reset();
    fill_directories();
    scripted::state().input = keys;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        blocks.emplace_back(new char[a.size() + 1]);
        std::memcpy(blocks.back().get(), a.c_str(), a.size() + 1);
        argv.push_back(blocks.back().get());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    int status = -1;
    try {
        tova_main(argc, argv.data());
    } catch (const scripted::exit_called& e) {
        status = e.status;
    }
    const scripted::machine& m = scripted::state();
    fuzz_check(status == 1, "the program ends with status 1", [&] { return std::string(std::to_string(status)); });
    fuzz_check(m.errors.empty(), "nothing goes to standard error", [&] { return std::string(m.errors); });

    const char first = argc >= 2 ? args[1][0] : 'C';
    if (first != 'C' && first != 'c' && first != 'M' && first != 'm') {
        fuzz_check(m.output == usage, "an unknown display mode gives the usage text alone",
                   [&] { return std::string(fuzz_visible(m.output.substr(0, 200))); });
        fuzz_check(m.input_pos == 0, "the usage text reads no key");
        return 0;
    }
    fuzz_check(color_mode == (first == 'C' || first == 'c' ? 1 : 0), "argument 1 sets the display mode");

    fuzz_check(std::memchr(init_seq, 0, INIT_SEQ_CAPACITY) != nullptr, "init_seq ends inside its buffer");
    std::string expected_seq = "\x1b[0m";
    std::string start;
    if (argc >= 3) {
        expected_seq = ("\x1b[" + args[2]).substr(0, INIT_SEQ_CAPACITY - 1);
        start = expected_seq + "\r\n";
    }
    fuzz_check(std::string(init_seq) == expected_seq, "init_seq is ESC [ and argument 2, cut to its buffer",
               [&] { return std::string(fuzz_visible(init_seq) + " for " + fuzz_visible(argc >= 3 ? args[2] : "")); });
    start += expected_seq + "\x1b[m\x1b[2J";
    fuzz_check(m.output.compare(0, start.size(), start) == 0,
               "the start-up writes the sequence once, then each pass begins with it",
               [&] { return std::string(fuzz_visible(m.output.substr(0, 120))); });

    const std::string keys_argument = argc >= 4 ? args[3] : "";
    const std::vector<int8_t> defs = key_defs_model(keys_argument);
    for (int i = 0; i < KEY_DEF_COUNT; ++i) {
        fuzz_check(key_defs[i] == defs[i], "argument 3 gives key_defs two characters a value", [&] {
            return std::string("value " + std::to_string(i) + " is " + std::to_string(key_defs[i]) + ", not " +
                               std::to_string(defs[i]) + ", for " + fuzz_visible(keys_argument));
        });
    }

    const std::string restore = expected_seq + "\x1b[m\x1b[2J";
    fuzz_check(m.output.size() >= restore.size() &&
                   m.output.compare(m.output.size() - restore.size(), restore.size(), restore) == 0,
               "the program ends with the screen reset and cleared");
    return 0;
}
