// Text rules of DOS names as the interpreter needs them on top of host_fs:
// the name a new entry gets and the names a wild-card target makes (COPY
// *.TXT *.BAK, REN *.C *.OLD).
#pragma once
#include <string>
#include <string_view>

// The 8.3 name a typed component stands for when it creates an entry, as
// DOS forms it: upper case, base cut to 8 and extension to 3, a bare
// trailing dot dropped. "" when the text can form no valid name.
std::string name_for_new_entry(std::string_view component);

// A target name formed from a source DOS name and a wild-card template:
// each "?" takes the source's character at that place, "*" the rest of the
// field. "" when no valid name results.
std::string name_from_template(std::string_view source, std::string_view pattern);
