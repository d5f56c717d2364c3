// The commands the interpreter carries out itself. Each takes the text
// after its word, writes its output and messages, and yields the exit
// status: 0 on success, 1 on any failure.
#pragma once
#include <string>
#include <string_view>

using internal_command = int (*)(const std::string& tail);

// The command for a word, in any case; nullptr for a word that is none.
internal_command find_internal(std::string_view word);
bool is_internal_name(std::string_view word);

int cmd_copy(const std::string& tail);
int cmd_del(const std::string& tail);
int cmd_type(const std::string& tail);
int cmd_ren(const std::string& tail);
int cmd_dir(const std::string& tail);
int cmd_md(const std::string& tail);
int cmd_rd(const std::string& tail);
int cmd_cd(const std::string& tail);
int cmd_echo(const std::string& tail);
int cmd_cls(const std::string& tail);
int cmd_ver(const std::string& tail);
int cmd_attrib(const std::string& tail);
