// Text rules of DOS names as the interpreter needs them on top of host_fs:
// case, wild cards, lists, the name a new entry gets and the names a wild-card
// target makes (COPY *.TXT *.BAK, REN *.C *.OLD).
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::string upper_ascii(std::string_view text);
std::string lower_ascii(std::string_view text);
bool has_wildcards(std::string_view text);
// The pieces between the separators, empty ones left out ("A+B", a PATH).
std::vector<std::string> split_at(std::string_view text, char separator);

// The 8.3 name a typed component stands for when it creates an entry, as
// DOS forms it: upper case, base cut to 8 and extension to 3, a bare
// trailing dot dropped. "" when the text can form no valid name.
std::string name_for_new_entry(std::string_view component);

// A target name formed from a source DOS name and a wild-card template:
// each "?" takes the source's character at that place, "*" the rest of the
// field. "" when no valid name results.
std::string name_from_template(std::string_view source, std::string_view pattern);

// Whether the pattern matches every name, as "*.*" does; DEL asks first.
bool matches_every_name(std::string_view pattern);
