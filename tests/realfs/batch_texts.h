// The dialogue of a command batch as the console receives it, with the
// names selected given as DOS names.
#pragma once
#include <string>
#include <vector>

#include "realfs/realfs_fixture.h"
#include "support/dialogue_texts.h"

namespace realfs {

using namespace support::dialogue;

// The escape key as typed.
inline const char ESC = 27;

// The selected names as listed, then the command word after its prompt.
inline std::string batch_head(const std::vector<std::string>& dos_names, const std::string& word) {
    std::vector<std::string> shown;
    for (const std::string& name : dos_names) shown.push_back(display_form(name));
    return selected_line(shown) + echoed_word(word);
}

}  // namespace realfs
