// Runs the built tovacmd as a child process on real temporary directories:
// drive C: is a fresh folder (the child's working directory), D: another
// with the label BACKUP, and PATH starts with a folder of test programs.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_tree.h"

struct run_result {
    int status = -1;  // exit code, -1 when killed
    int signal = 0;   // the signal that killed it
    std::string out;  // everything written to standard output
};

struct run_options {
    std::string input;                   // fed to standard input, then closed
    std::string cwd;                     // relative to C:'s folder, "" for its root
    std::vector<std::string> extra_env;  // NAME=VALUE, added or replacing
    std::string terminal;                // a terminal to read from, in a session of its own
    bool output_to_terminal = false;     // and to write standard output to
    int closed_fd = -1;                  // a standard descriptor the child starts without
    std::vector<std::string> run_under;  // a program tovacmd runs under, with its arguments (strace)
};

using running_child = support::spawned;

class tovacmd_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // tovacmd /c TEXT, TEXT DOS text (handed over in UTF-8)
    run_result run(const std::string& text, const std::string& input = "");
    run_result run_args(const std::vector<std::string>& args, const run_options& options = {});
    running_child start(const std::vector<std::string>& args, const run_options& options = {});
    run_result finish(running_child* child, const std::string& input = "");
    // Reads the child's output until it holds the text; false on a time-out.
    bool read_until(running_child* child, const std::string& text, std::string* out);

    std::string path(const std::string& relative) const;  // under C:'s folder
    void write_file(const std::string& relative, const std::string& content);
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // The host names in a folder under C:, "." and ".." left out.
    std::set<std::string> entries(const std::string& relative_dir = "") const;
    // The DOS name host_fs gives a host entry of a folder under C:.
    std::string dos_name_of(const std::string& host_name, const std::string& relative_dir = "") const;
    // TOVA_PINS=... as tova hands it on after listing a folder under C:
    // (every entry pinned), for a run as tova starts the interpreter.
    std::string pins_of_listing(const std::string& relative_dir = "") const;
    void set_mtime(const std::string& relative, long seconds, long nanoseconds = 0) const;
    // An executable "#!/bin/sh" script at a host path.
    void write_script(const std::string& host_path, const std::string& body) const;
    // A fresh NTFS volume of that size ("400M") mounted on D:'s folder with
    // ntfs-3g; "" when done, else why this machine cannot (the test skips).
    // Unmounted at TearDown.
    std::string mount_ntfs_on_d(const std::string& size);

    std::unique_ptr<support::temp_tree> tree;
    std::string base;
    std::string root;     // C:
    std::string drive_d;  // D:
    std::string bin;      // first on PATH
    bool ntfs_mounted = false;
};

// The output's lines, each without its CR LF.
std::vector<std::string> output_lines(const std::string& out);
bool contains(const std::string& text, const std::string& part);
