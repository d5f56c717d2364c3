// The pieces of the texts a parent hands a child in its environment
// (TOVA_PINS, TOVA_STEPS): numbers, identities and counted texts, each
// ended by a given byte. A reader moves *p past what it read, and fails on
// anything else, so that a malformed text is refused, never half read.
#pragma once
#include <cstdint>
#include <string>

#include "host_fs/identity.h"

namespace host_fs {

void append_number(std::string* text, uint64_t value, char after);
void append_identity(std::string* text, const file_identity& id);
// A host path or name may hold any byte but the zero: it goes with its length.
void append_counted(std::string* text, const std::string& value, char after);

bool read_number(const char** p, uint64_t* value, char after);
bool read_identity(const char** p, file_identity* id);
bool read_counted(const char** p, std::string* value, char after);

}  // namespace host_fs
