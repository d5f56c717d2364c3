// Opening host files for reading and writing as every command does: a DOS
// device as it is; anything else through the listing's pins
// (host_fs::open_entry), and only when it is a regular file, found out on
// the opened descriptor without ever waiting (a FIFO with no writer or no
// reader). A write also refuses a read-only target and a symbolic link,
// which DOS does not have. A refusal fails with errno EACCES.
#pragma once
#include <string>

#include "host_fs/files.h"

struct stat;

// What a command reads or writes: a host entry, or a DOS device
// (names_device). Only the DOS name makes a device: /dev/tty reached by
// name through a drive is an entry like any other, and refused.
struct named_file {
    std::string host_path;  // for a device "" when the host lacks it
    bool device = false;
    // The entry's folder, where the command holds it open to read many of
    // its files; the entry is then opened in it by its host name.
    const host_fs::entry_folder* folder = nullptr;
};

// -1 with errno on failure.
int open_to_read(const named_file& file);
// The same, with what the check of the opened file found (for a file, not
// a device).
int open_to_read(const named_file& file, struct stat* info);
// An existing file or a new one; it is cut to nothing unless append.
int open_to_write(const named_file& file, bool append);

// What stands in the way of writing an existing host entry: 0 for nothing
// (or no entry, or a device), else the errno a write would fail with
// (EACCES for a link, a read-only file or something other than a file,
// EISDIR).
int write_refusal(const named_file& file);
