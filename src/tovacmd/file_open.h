// Opening host files for reading and writing as every command does: a DOS
// device as it is; anything else through the listing's pins
// (host_fs::open_entry), and only when it is a regular file, found out on
// the opened descriptor without ever waiting (a FIFO with no writer or no
// reader). A write also refuses a read-only target and a symbolic link,
// which DOS does not have. A refusal fails with errno EACCES.
#pragma once
#include <string>

// -1 with errno on failure. "" stands for a DOS device the host lacks
// (names_device) and is refused.
int open_to_read(const std::string& host_path);
// An existing file or a new one; it is cut to nothing unless append.
int open_to_write(const std::string& host_path, bool append);

// What stands in the way of writing an existing host entry: 0 for nothing
// (or no entry), else the errno a write would fail with (EACCES for a
// link, a read-only file or something other than a file, EISDIR).
int write_refusal(const std::string& host_path);
